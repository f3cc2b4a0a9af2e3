#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace halvane::ptb
{
/** The view state of the patch browsers of one plug-in instance (`GUIProperties`): panels shown,
    search text, the selections of every list, the audition switch and the save dialog's input
    (`IVT_State`). The first browser built for an instance creates it and hands it to the patch
    manager, so the view survives closing and reopening the editor; it is never written to a file.
    Message thread. */
class GUIProperties
{
public:
    static inline const juce::Identifier type { "GUIProperties" };
    static inline const juce::Identifier addCollectionVisible { "addCollectionVisible" };
    static inline const juce::Identifier saveMenuVisible { "saveMenuVisible" };
    static inline const juce::Identifier searchBarText { "searchBarText" };
    static inline const juce::Identifier showProgChange { "showProgChange" };
    static inline const juce::Identifier colLBState { "colLBState" };
    static inline const juce::Identifier catLBState { "catLBState" };
    static inline const juce::Identifier typLBState { "typLBState" };
    static inline const juce::Identifier timLBState { "timLBState" };
    static inline const juce::Identifier patchLBState { "patchLBState" };
    static inline const juce::Identifier colEditLBState { "colEditLBState" };
    static inline const juce::Identifier catEditLBState { "catEditLBState" };
    static inline const juce::Identifier typEditLBState { "typEditLBState" };
    static inline const juce::Identifier timEditLBState { "timEditLBState" };
    static inline const juce::Identifier auditionModeActive { "auditionModeActive" };
    static inline const juce::Identifier inputState { "IVT_State" };

    /** Number of numbered tag fields per tag list in the save dialog (types0 .. types9). */
    static constexpr int numTagFields = 10;

    /** A new tree with every default: panels hidden, empty search, row 0 ("ALL") selected in every
        tag list, no patch row (-1), audition off, and an `IVT_State` named "Untitled" in the "User"
        collection with empty author, category and tags. */
    static juce::ValueTree createDefaults();
};
} // namespace halvane::ptb
