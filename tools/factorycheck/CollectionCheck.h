#pragma once

#include "FactoryPatchTable.h"
#include "PatchFigures.h"

#include <vector>

namespace osmira::factorycheck
{
/** Plays every patch of the factory collection with its category's phrase and holds it to what a
    player keeps: loudness within a 6 LU window around the collection's median (an effect may sit
    lower), headroom, no DC or sub-sonic rumble, a tail that ends when the table says, no snap at a
    key's release, a bass's weight in the bass, and a real answer to velocity where the patch is
    tagged for it. */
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
    static constexpr int minimumPatches = 64;
    static constexpr int minimumPerCategory = 6;

    /** The type tag of a patch that answers velocity. */
    static inline const juce::String velocityTag { "Velocity" };

    /** Renders and measures the table's patches from their files in folder (named after the patch),
        each with its category's phrase or the one the table names. The table's own faults and patches
        without a loadable file are reported in errors; those that cannot be played are skipped. */
    static std::vector<PatchFigures> measure (const std::vector<FactoryPatchTable::Patch>& patches, const juce::File& folder,
                                              int numThreads, juce::StringArray& errors);

    /** What the table itself gets wrong about a patch: no phrase for its category, no tail time, or a
        tail longer than longTailSeconds that its notes do not state in seconds. */
    static juce::StringArray findTableFaults (const FactoryPatchTable::Patch& patch);

    /** The median integrated loudness of the patches that have one. */
    static double getMedianLoudness (const std::vector<PatchFigures>& figures);

    /** One line per fault: the patch's name, what is wrong and the figure; and a line for a
        collection smaller than minimumPatches or a category with fewer than minimumPerCategory. */
    static juce::StringArray findFaults (const std::vector<PatchFigures>& figures);

    /** A Markdown table of every patch's figures, with the loudness median and spread. */
    static juce::String formatReport (const std::vector<PatchFigures>& figures);
};
} // namespace osmira::factorycheck
