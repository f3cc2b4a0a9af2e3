#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace halvane::ptb
{
/** The user-wide browser preferences tree `PTB_Props`: the 128 program-change slots, the tag-filter
    choice, the two overwrite confirmations, sort order, search field, last save folder and the patch
    directory list. Built from defaults and completed from what the props file stored.
    Any thread but the audio thread; the trees themselves belong to the message thread. */
class PTB_Props
{
public:
    static inline const juce::Identifier type { "PTB_Props" };
    static inline const juce::Identifier progChangeSlots { "ProgChangeSlots" };
    static inline const juce::Identifier assignedPatch { "assigned_patch" };
    static inline const juce::Identifier path { "path" };
    static inline const juce::Identifier andOrStates { "AndOrStates" };
    static inline const juce::Identifier typeAndFilterState { "typeAndFilterState" };
    static inline const juce::Identifier quickSaveConfirmationState { "QsConfimationState" };
    static inline const juce::Identifier progChangeOverwriteState { "ProgChangeOverwriteState" };
    static inline const juce::Identifier patchSortState { "PatchSortState" };
    static inline const juce::Identifier searchBarState { "SearchBarState" };
    static inline const juce::Identifier lastDirectorySaved { "LastDirectorySaved" };
    static inline const juce::Identifier globalDirectoryList { "GlobalDirectoryList" };
    static inline const juce::Identifier state { "state" };
    static inline const juce::Identifier id { "id" };

    /** Number of program-change slots, "Slot1" .. "Slot128". */
    static constexpr int numSlots = 128;

    /** Text of a slot that holds no patch. */
    static inline const juce::String emptySlot { "Empty" };

    /** Sort codes of `PatchSortState` and the layer browser's order. */
    enum SortOrder
    {
        sortAToZ = 1,
        sortZToA = 2,
        sortFavourites = 3,
        sortAlphaPatches = 4
    };

    /** The type of slot `number` (1-based): "Slot" followed by the number. */
    static juce::Identifier getSlotType (int number);

    /** A new `PTB_Props` tree with every default; `userPatchFolder` is the last save folder. */
    static juce::ValueTree createDefaults (const juce::File& userPatchFolder);

    /** Completes `defaults` from a stored `PTB_Props` tree: every stored child of a type the defaults
        have replaces that default as a whole, at the stored position; other stored children (such as
        the directory list, which is rebuilt from the live list) are dropped. The slot list always
        ends up 128 long: slots the stored list lacks come back empty, in number order. */
    static void completeFromStored (juce::ValueTree& defaults, const juce::ValueTree& stored);

    /** The directory list stored in a `PTB_Props` tree ("Dir0", "Dir1", ...). A missing or empty list
        gives `fallback`, so a props file never leaves the browser without patch folders. */
    static juce::Array<juce::File> readDirectoryList (const juce::ValueTree& props, const juce::Array<juce::File>& fallback);

    /** Replaces the `GlobalDirectoryList` child with one built from `directories`, appended last. */
    static void writeDirectoryList (juce::ValueTree& props, const juce::Array<juce::File>& directories);

private:
    static void padSlots (juce::ValueTree& slots);
};
} // namespace halvane::ptb
