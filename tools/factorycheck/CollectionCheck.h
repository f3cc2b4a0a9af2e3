#pragma once

#include "FactoryPatchTable.h"
#include "PatchFigures.h"

#include <vector>

namespace osmira::factorycheck
{
/** Plays every patch of the factory collection with its category's phrase and holds it to what a
    player keeps: loudness within a 6 LU window around the collection's median (an effect may sit
    lower), headroom, no DC or sub-sonic rumble or pulse, a tail that ends when the table says after
    the phrase and after a short hit, no snap at a key's release and no jump of the pitch there, no
    click when a sounding key is struck again softer, a bass's weight in the bass, a real answer to
    velocity where the patch is tagged for it, a held key in tune (a bass's an octave lower too), and
    no more aliasing at 48 kHz than a high note can bear. */
class CollectionCheck
{
public:
    static constexpr double loudnessWindowLu = 6.0;
    static constexpr double effectsFloorLu = 12.0;   // how far below the median an effect may sit
    static constexpr double peakCeilingDb = -1.0;
    static constexpr double dcLimit = 0.002;
    static constexpr double subsonicShareLimit = 0.02;
    static constexpr double bassWeightShare = 0.2;  // of a bass's power below 120 Hz, at least
    static constexpr double noteOffStepLimitDb = 12.0;
    static constexpr double velocityDifferenceDb = 3.0;
    static constexpr double velocityBrightness = 1.1;
    static constexpr double longTailSeconds = 4.5;    // a patch that rings longer says so in its notes
    static constexpr double pitchToleranceCents = 15.0;
    static constexpr double subsonicPeakLimitDb = -40.0;
    static constexpr double aliasingLimitDb = 15.0;   // C7's power between partials, 48 kHz against 96 kHz
    static constexpr double keyUpPitchMoveLimit = 3.0; // semitones in 10 ms around a key-up
    static constexpr double strikeClickLimitDb = 10.0; // above 2 kHz at a softer strike over the sound's own
    static constexpr int minimumPatches = 64;
    static constexpr int minimumPerCategory = 6;

    /** The type tag of a patch that answers velocity. */
    static inline const juce::String velocityTag { "Velocity" };

    /** The categories whose patches answer velocity, or say in their notes why not. */
    static inline const juce::StringArray playedCategories { "Bass", "Lead", "Keys", "Brass", "Strings", "Arpeggio" };

    /** Renders and measures the table's patches from their files in folder (named after the patch),
        each with its category's phrase or the one the table names. The table's own faults and patches
        without a loadable file are reported in errors; those that cannot be played are skipped. */
    static std::vector<PatchFigures> measure (const std::vector<FactoryPatchTable::Patch>& patches, const juce::File& folder,
                                              int numThreads, juce::StringArray& errors);

    /** What the table itself gets wrong about a patch: no phrase for its category, no tail time, a
        tail longer than longTailSeconds that its notes do not state in seconds, a patch of a played
        category neither tagged velocityTag nor saying in its notes why it ignores velocity, or a
        transposition its notes do not state in octaves or semitones. */
    static juce::StringArray findTableFaults (const FactoryPatchTable::Patch& patch);

    /** Whether a held key sounds as one pitch that can be held to the key: not an effect, and no
        arpeggiator or chord generator turns it into several. */
    static bool playsKeyAsOnePitch (const FactoryPatchTable::Patch& patch);

    /** Whether the arpeggiator or the chord generator of a layer is on, turning a key into other notes. */
    static bool generatesNotes (const FactoryPatchTable::Patch& patch);

    /** The frequency of a (fractional) MIDI note, A4 = 69 at 440 Hz. */
    static double toHertz (double note);

    /** The median integrated loudness of the patches that have one. */
    static double getMedianLoudness (const std::vector<PatchFigures>& figures);

    /** One line per fault: the patch's name, what is wrong and the figure; and a line for a
        collection smaller than minimumPatches or a category with fewer than minimumPerCategory. */
    static juce::StringArray findFaults (const std::vector<PatchFigures>& figures);

    /** One line per figure the collection is watched for but does not fail on yet: a peak below
        20 Hz in the phrase above subsonicPeakLimitDb (a low note struck at full level reaches it
        with its first half period alone, so the rule holds only the single key to it). */
    static juce::StringArray findWatchedFigures (const std::vector<PatchFigures>& figures);

    /** A Markdown table of every patch's figures, with the loudness median and spread. */
    static juce::String formatReport (const std::vector<PatchFigures>& figures);
};
} // namespace osmira::factorycheck
