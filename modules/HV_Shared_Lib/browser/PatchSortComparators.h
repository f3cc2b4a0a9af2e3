#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace halvane::ptb
{
/** The browser's sort orders over list items. Names compare in case-insensitive natural order; the
    "ALL" row (marked by the `specialRow` flag, never by its text) comes first in the name orders. */
struct PatchSortComparators
{
    enum SortType
    {
        aToZ = 1,
        zToA = 2,
        favourites = 3,
        alphaPatches = 4
    };

    static int compareAToZ (const juce::ValueTree& a, const juce::ValueTree& b);
    static int compareZToA (const juce::ValueTree& a, const juce::ValueTree& b);
    static int compareFavourites (const juce::ValueTree& a, const juce::ValueTree& b);
    static int compareAlpha (const juce::ValueTree& a, const juce::ValueTree& b);
    static int compareCollectionOrder (const juce::ValueTree& a, const juce::ValueTree& b);

    /** Sorts by one of the SortType orders; other values leave the order. Returns whether it sorted. */
    static bool sortBy (juce::ValueTree& tree, int sortType);

    /** Sorts by compareCollectionOrder(). */
    static void sortByCollectionOrder (juce::ValueTree& tree);

    /** Gives each item named like one of the extra patch folders (`ListData` equal to the folder's
        name) that folder's index as `colOrder`, the order compareCollectionOrder() puts first.
        Special rows keep none. */
    static void applyCollectionOrder (juce::ValueTree& tree, const juce::Array<juce::File>& extraDirectories);

    /** Case-insensitive natural order of the items' `ListData`. */
    static int compareNames (const juce::ValueTree& a, const juce::ValueTree& b);
};
} // namespace halvane::ptb
