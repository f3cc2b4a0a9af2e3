/*
 * Builds the default view state as one property tree, with the save dialog's input as a child
 * tree; each call makes a new tree, so callers share nothing.
 */
#include "GUIProperties.h"

namespace halvane::ptb
{
namespace
{
// Wraps the row in an array, so a list's selection is stored as a list of rows even when it holds
// one.
juce::var selectedRows (int row)
{
    return juce::Array<juce::var>{row};
}
} // namespace

juce::ValueTree GUIProperties::createDefaults()
{
    juce::ValueTree tree (type);
    tree.setProperty (addCollectionVisible, false, nullptr);
    tree.setProperty (saveMenuVisible, false, nullptr);
    tree.setProperty (searchBarText, juce::String(), nullptr);
    tree.setProperty (showProgChange, false, nullptr);

    for (const auto& list : {colLBState, catLBState, typLBState, timLBState})
        tree.setProperty (list, selectedRows (0), nullptr);

    tree.setProperty (patchLBState, selectedRows (-1), nullptr);

    for (const auto& list : {colEditLBState, catEditLBState, typEditLBState, timEditLBState})
        tree.setProperty (list, selectedRows (0), nullptr);

    tree.setProperty (auditionModeActive, false, nullptr);

    // The tag loop below adds twenty more empty properties to these four, types0 and timbres0 up
    // to types9 and timbres9.
    juce::ValueTree input (
        inputState, {{"name", "Untitled"}, {"author", juce::String()}, {"collection", "User"}, {"category", juce::String()}});

    // Slot by slot: types0, timbres0, types1, timbres1, ...
    for (int i = 0; i < numTagFields; ++i)
        for (const auto* tagList : {"types", "timbres"})
            input.setProperty (juce::String (tagList) + juce::String (i), juce::String(), nullptr);

    tree.appendChild (input, nullptr);
    return tree;
}
} // namespace halvane::ptb
