/*
 * Builds the lookup data that turns parameter values into display text: note names keyed by length
 * in beats, choice lists, arpeggiator step pictures and abbreviations. The small builder functions
 * each fill a local container and return it to initialise a constant at namespace scope. Some of
 * these constants are built from others, so their order of definition matters: pattern texts feed
 * the abbreviation pairs, which in turn feed the abbreviation map. The two functions for sync
 * lengths can be called later; the name lookup reads the finished map, while the length list is
 * computed afresh without touching any table.
 */
#include "parameters/ValueTextTables.h"

namespace osmira::tables
{
namespace
{
    // A "D" name lasts 1.5 times its plain note and a "T" name two thirds of it, so "1/4D" is 1.5
    // beats and "1/1T" is 8/3. The map sorts by key, so the order of the entries is free. Each
    // length and each name occurs once; emplace would silently drop a second entry with the same
    // length.
    std::map<float, juce::String> makeSyncNoteNames()
    {
        struct Entry
        {
            float beats;
            const char* name;
        };

        // Divided in single precision, like the other triplets, because the lookup compares floats
        // exactly. A decimal such as 0.3333f would be a different key.
        static constexpr float third = 1.0f / 3.0f;
        const Entry entries[] = {
            { 256.0f, "64/1" }, { 192.0f, "48/1" }, { 128.0f, "32/1" }, { 96.0f, "24/1" }, { 64.0f, "16/1" },
            { 48.0f, "12/1" }, { 32.0f, "8/1" }, { 24.0f, "6/1" }, { 16.0f, "4/1" }, { 12.0f, "3/1" },
            { 8.0f, "2/1" }, { 7.0f, "7/4" }, { 6.0f, "1 1/2" }, { 4.0f, "1/1" }, { 3.0f, "1/2D" },
            { 8.0f / 3.0f, "1/1T" }, { 2.0f, "1/2" }, { 1.5f, "1/4D" }, { 4.0f / 3.0f, "1/2T" }, { 1.0f, "1/4" },
            { 0.75f, "1/8D" }, { 2.0f / 3.0f, "1/4T" }, { 0.5f, "1/8" }, { 0.375f, "1/16D" }, { third, "1/8T" },
            { 0.25f, "1/16" }, { 0.1875f, "1/32D" }, { 1.0f / 6.0f, "1/16T" }, { 0.125f, "1/32" },
            { 1.0f / 12.0f, "1/32T" }, { 0.0625f, "1/64" }, { 1.0f / 24.0f, "1/64T" }, { 0.03125f, "1/128" },
            { 1.0f / 48.0f, "1/128T" }, { 0.015625f, "1/256" }, { 1.0f / 96.0f, "1/256T" }, { 0.0078125f, "1/512" },
            { 1.0f / 192.0f, "1/512T" }, { 0.00390625f, "1/1024" }, { 0.0f, "0" },
        };

        std::map<float, juce::String> names;
        for (const auto& entry : entries)
            names.emplace (entry.beats, entry.name);
        return names;
    }

    // Turns each step string into a numbered picture: "x.." at index 2 becomes "3 ●○○". The number
    // is the index plus one, so inserting a pattern in the middle renumbers all that follow.
    juce::StringArray makeArpPatternNames()
    {
        // One character per step: x plays, . rests.
        static constexpr const char* patterns[] = {
            "x", "x.", "x..", "x.x", "xx.", "x...", "xx..", "x..x", "x.xx", "xx.x", "x.....", "xxxxx.", "xxxx..",
            "x...x.", "x.xxx.", "x.......", "xxxxxxx.", "xxxxxx..", "xxxx....", "xxx.xx..", "xx..x.x.", "x..x..x.",
            "xx.xx.x.", "x.x.x.xx", "x...xxxx",
        };

        juce::StringArray names;
        for (int i = 0; i < (int) std::size (patterns); ++i)
        {
            auto text = juce::String (i + 1) + " ";
            // The circles are given as code points, so they do not depend on the encoding of the
            // source file.
            for (auto* step = patterns[i]; *step != 0; ++step)
                text += juce::String::charToString (*step == 'x' ? (juce::juce_wchar) 0x25CF : (juce::juce_wchar) 0x25CB);
            names.add (text);
        }
        return names;
    }

    // The pattern pairs come first, their short form being just the number. A search by short form
    // from the front therefore meets pattern 7 before "Dominant 7th" when given "7".
    std::vector<std::pair<juce::String, juce::String>> makeShortValueNamePairs()
    {
        std::vector<std::pair<juce::String, juce::String>> pairs;

        for (int i = 0; i < arpPatternNames.size(); ++i)
            pairs.emplace_back (arpPatternNames[i], juce::String (i + 1));

        // The long texts must match the name lists below letter for letter, since they serve as
        // exact keys. Changing "Compressor" in only one place would lose its "COMP" form.
        const char* const fixedPairs[][2] = {
            { "Major", "Maj" }, { "Minor", "Min" }, { "Suspended 2nd", "Sus2" }, { "Suspended 4th", "Sus4" },
            { "Augmented", "Aug" }, { "Diminished 7th", "Dim7" }, { "Half-diminished 7th", "m7b5" },
            { "Dominant 7th", "7" }, { "Major 7th", "Maj7" }, { "Minor 7th", "Min7" }, { "Major 6th", "Maj6" },
            { "Minor 6th", "Min6" }, { "Dominant 9th", "9" }, { "Major 9th", "Maj9" }, { "Minor 9th", "Min9" },
            { "11th", "11" }, { "13th", "13" }, { "Octave", "Oct" },
            { "None", "NONE" }, { "Chorus", "CHORUS" }, { "Phaser", "PHASER" }, { "Distortion", "DISTORT" },
            { "Filter", "FILTER" }, { "Tremolo", "TREMOLO" }, { "Compressor", "COMP" }, { "Delay", "DELAY" },
            { "Reverb", "REVERB" },
            { "Soft", "SOFT" }, { "Hard", "HARD" }, { "Exponential", "EXPO" }, { "Harmonic", "HARM" },
            { "Low Pass", "LP" }, { "High Pass", "HP" }, { "Band Pass", "BP" }, { "Notch", "NTCH" },
            { "Sine", "SINE" }, { "Triangle", "TRI" }, { "Ramp Up", "RAMP UP" }, { "Ramp Down", "RAMP DOWN" },
            { "Square", "SQR" },
            { "Slapback", "SLAP" }, { "Small", "SML" }, { "Medium", "MED" }, { "Large", "LRG" }, { "Huge", "HUGE" },
        };

        for (const auto& pair : fixedPairs)
            pairs.emplace_back (pair[0], pair[1]);

        return pairs;
    }

    // Emplace keeps the first pair if a long text is repeated, so on a duplicate the map agrees
    // with a front-to-back search of the pairs.
    std::unordered_map<juce::String, juce::String> makeShortValueNames()
    {
        std::unordered_map<juce::String, juce::String> names;
        for (const auto& [longText, shortText] : shortValueNamePairs)
            names.emplace (longText, shortText);
        return names;
    }
} // namespace

const std::map<float, juce::String> syncNoteNames = makeSyncNoteNames();

// There is no tolerance: 1.0f / 3.0f finds "1/8T", but 0.33f gives the empty string.
juce::String findSyncNoteName (float beats)
{
    const auto found = syncNoteNames.find (beats);
    return found != syncNoteNames.end() ? found->second : juce::String();
}

// Each x adds a plain, a dotted and a triplet length: 1 gives 1, 0.75 and 2/3, named "1/4", "1/8D"
// and "1/4T". The dotted one belongs to the next shorter note, which keeps the whole list
// descending.
juce::Array<float> getSyncNoteLengthsInBeats()
{
    juce::Array<float> lengths { 16.0f, 8.0f };
    // Doubling x is exact, so 2x / 3 is rounded only once and equals the table's key bit for bit.
    // Multiplying by a rounded 2/3 could miss it.
    for (const float x : { 4.0f, 2.0f, 1.0f, 0.5f, 0.25f })
        lengths.addArray ({ x, 0.75f * x, 2.0f * x / 3.0f });
    lengths.add (0.125f);
    return lengths;
}

// The fractions are written as in the note table, so each of these lengths is an exact key there.
const std::vector<float> delaySyncLengths { 0.125f, 1.0f / 6.0f, 0.25f, 1.0f / 3.0f, 0.375f, 0.5f, 2.0f / 3.0f,
                                            0.75f, 1.0f, 4.0f / 3.0f, 1.5f, 2.0f, 3.0f, 4.0f };

const juce::StringArray fxSlotTypeNames { "None", "Chorus", "Phaser", "Distortion", "Filter", "Tremolo", "Compressor" };
const juce::StringArray reverbPresetNames { "Slapback", "Small", "Medium", "Large", "Huge" };
const juce::StringArray distortionTypeNames { "Soft", "Hard", "Exponential", "Harmonic" };
const juce::StringArray tremoloShapeNames { "Sine", "Triangle", "Ramp Up", "Ramp Down", "Square" };
const juce::StringArray filterFxModeNames { "Low Pass", "Band Pass", "High Pass", "Notch" };
// Runs parallel to the sync length list from its third entry on: "1/1" is 4 beats and "1/32" is
// 0.125.
const juce::StringArray arpRateNames { "1/1", "1/2D", "1/1T", "1/2", "1/4D", "1/2T", "1/4", "1/8D",
                                       "1/4T", "1/8", "1/16D", "1/8T", "1/16", "1/32D", "1/16T", "1/32" };
const juce::StringArray arpModeNames { "Up", "Down", "Up/Down", "Random", "Assign" };
const juce::StringArray chordTypeNames { "Major", "Minor", "Suspended 2nd", "Suspended 4th", "Augmented",
                                         "Diminished 7th", "Half-diminished 7th", "Dominant 7th", "Major 7th",
                                         "Minor 7th", "Major 6th", "Minor 6th", "Dominant 9th", "Major 9th",
                                         "Minor 9th", "11th", "13th", "Octave" };
const juce::StringArray velocityDestinationNames { "Filter Cutoff", "Amp", "Filter Envelope Amount", "Osc 1 Level",
                                                   "Osc 2 Level", "Noise Level", "Filter Resonance" };
// Matches the velocity list position by position except the second, where "Amp Envelope Release"
// replaces "Amp".
const juce::StringArray releaseVelocityDestinationNames { "Filter Cutoff", "Amp Envelope Release", "Filter Envelope Amount",
                                                          "Osc 1 Level", "Osc 2 Level", "Noise Level", "Filter Resonance" };
const juce::StringArray aftertouchDestinationNames { "Filter Cutoff", "LFO Amount", "Poly-Mod Filt Env Amount",
                                                     "Poly-Mod Osc 2 Amount", "LFO Frequency", "Source Mix",
                                                     "Osc 1 Pulse Width", "Osc 2 Pulse Width", "Filter Resonance" };
// The first five shapes share their texts with the tremolo shapes and so have short forms; the
// last three have none in the pairs.
const juce::StringArray xlfoShapeNames { "Sine", "Triangle", "Ramp Up", "Ramp Down", "Square",
                                         "Unipolar Square", "Brown Noise", "Random Sine" };

// These three must stay in this order, as constants in one source file are initialised from top to
// bottom and each builder after the first reads the one before. Static initialisers in other
// source files have no such guarantee and must not read these tables.
const juce::StringArray arpPatternNames = makeArpPatternNames();
const std::vector<std::pair<juce::String, juce::String>> shortValueNamePairs = makeShortValueNamePairs();
const std::unordered_map<juce::String, juce::String> shortValueNames = makeShortValueNames();
} // namespace osmira::tables
