/*
 * Orders the browser's list items and stamps collection positions on them. The static comparators
 * hold the rules and can be used alone; sortBy() and sortByCollectionOrder() pass one of them
 * through sortTree() to the tree itself. The collection order takes two calls:
 * applyCollectionOrder() first writes the positions, then sortByCollectionOrder() reads them.
 */
#include "PatchSortComparators.h"

#include "HV_Shared_Lib/browser/PatchLibrary_List.h"

namespace halvane::ptb
{
namespace
{
using Item = PatchLibrary_List;

// An item without the flag reads as an ordinary row, since a missing property converts to false.
bool isAllRow (const juce::ValueTree& item)
{
    return (bool)item[Item::specialRowId];
}

// ValueTree::sort() wants an object with compareElements(), so this wraps a plain comparison
// function in one.
template <typename Compare> struct Adapter
{
    Compare compare;
    int compareElements (const juce::ValueTree& a, const juce::ValueTree& b) const { return compare (a, b); }
};

template <typename Compare> void sortTree (juce::ValueTree& tree, Compare compare)
{
    // The sort bypasses undo (nullptr) and need not keep the order of equivalent items (false).
    Adapter<Compare> adapter{compare};
    tree.sort (adapter, nullptr, false);
}

/** -1 when both have the property and a's value is less, or only a has it; name order when neither. */
int compareByOptionalNumber (const juce::ValueTree& a, const juce::ValueTree& b, const juce::Identifier& property)
{
    const auto hasA = a.hasProperty (property);
    const auto hasB = b.hasProperty (property);

    if (hasA && hasB)
        return a[property] < b[property] ? -1 : 1;

    if (hasA != hasB)
        return hasA ? -1 : 1;

    // Neither item has a number. With numbers 0, 2 and none, the item with 0 comes first, then 2,
    // then the unnumbered ones by name.
    return PatchSortComparators::compareNames (a, b);
}
} // namespace

int PatchSortComparators::compareNames (const juce::ValueTree& a, const juce::ValueTree& b)
{
    // Natural order compares runs of digits as numbers: "Pad 2" comes before "pad 10".
    return a[Item::listDataId].toString().toLowerCase().compareNatural (b[Item::listDataId].toString().toLowerCase());
}

int PatchSortComparators::compareAToZ (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (isAllRow (a))
        return -1;

    if (isAllRow (b))
        return 1;

    return compareNames (a, b);
}

int PatchSortComparators::compareZToA (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (isAllRow (a))
        return -1;

    if (isAllRow (b))
        return 1;

    // Swapping the arguments reverses the names alone; the tests above are not swapped, so the
    // "ALL" row stays on top here too.
    return compareNames (b, a);
}

int PatchSortComparators::compareFavourites (const juce::ValueTree& a, const juce::ValueTree& b)
{
    // A missing mark reads as not favourite.
    const auto favouriteA = (bool)a[Item::favouriteId];
    const auto favouriteB = (bool)b[Item::favouriteId];

    if (favouriteA == favouriteB)
        return compareNames (a, b);

    return favouriteA ? -1 : 1;
}

int PatchSortComparators::compareAlpha (const juce::ValueTree& a, const juce::ValueTree& b)
{
    return compareByOptionalNumber (a, b, Item::alphaId);
}

int PatchSortComparators::compareCollectionOrder (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (isAllRow (a))
        return -1;

    if (isAllRow (b))
        return 1;

    return compareByOptionalNumber (a, b, Item::colOrderId);
}

void PatchSortComparators::sortByCollectionOrder (juce::ValueTree& tree)
{
    sortTree (tree, compareCollectionOrder);
}

void PatchSortComparators::applyCollectionOrder (juce::ValueTree& tree, const juce::Array<juce::File>& extraDirectories)
{
    // The position in this array equals the folder's index, which is what gets stored as the
    // order.
    juce::StringArray order;

    for (const auto& folder : extraDirectories)
        order.add (folder.getFileName());

    // `item` is a handle to the tree's own node, so setting the property changes the tree. Items
    // that match no folder are left untouched.
    for (auto item : tree)
        if (const auto index = order.indexOf (item[Item::listDataId].toString()); index >= 0 && !isAllRow (item))
            item.setProperty (Item::colOrderId, index, nullptr);
}

bool PatchSortComparators::sortBy (juce::ValueTree& tree, int sortType)
{
    switch (sortType)
    {
        case aToZ:
            sortTree (tree, compareAToZ);
            return true;
        case zToA:
            sortTree (tree, compareZToA);
            return true;
        case favourites:
            sortTree (tree, compareFavourites);
            return true;
        case alphaPatches:
            sortTree (tree, compareAlpha);
            return true;
        default:
            return false;
    }
}
} // namespace halvane::ptb
