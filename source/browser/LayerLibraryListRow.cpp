/*
 * Adapts the shared patch row for layers: the constructor takes the menu button out and redirects
 * the heart's click to the row's item, and layoutButtons() packs the two remaining marks against
 * the right edge.
 */
#include "LayerLibraryListRow.h"

#include "HV_Shared_Lib/browser/PatchLibrary_List.h"

namespace osmira::components
{
LayerLibraryListRow::LayerLibraryListRow (halvane::ptb::PatchLibrary_PatchList& list, int newRow)
    : PatchLibrary_Patch_ListRowComponent (list, newRow)
{
    // This only detaches the button from the row; the member itself lives on, so base code can
    // still refer to it.
    removeChildComponent (&menuButton);
    // Replaces any click handler the base set. The null undo manager keeps the change out of undo
    // history.
    favouriteButton.onClick = [this]
    { entry.setProperty (halvane::ptb::PatchLibrary_List::favouriteId, favouriteButton.getToggleState() ? "1" : "0", nullptr); };
}

void LayerLibraryListRow::layoutButtons()
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (w <= 0 || h <= 0)
        return;

    const auto v = juce::roundToInt (0.1f * (float)h);
    const auto buttonHeight = juce::jmax (0, h - 2 * v);
    // Works from right to left, x being the left edge of what is already placed. A 200 x 20 row
    // leaves 8 free at the right, then puts the heart at 177 and the alpha mark at 162, each 15
    // wide and 16 high. The jmin calls keep x from going below zero.
    auto x = w - juce::jmin (w, juce::roundToInt (0.04f * (float)w));
    const auto s = juce::roundToInt (0.075f * (float)w);

    const auto favouriteWidth = juce::jmin (x, s);
    x -= favouriteWidth;
    favouriteButton.setBounds (x, v, favouriteWidth, buttonHeight);

    const auto alphaWidth = juce::jmin (x, s);
    alphaMark.setBounds (x - alphaWidth, v, alphaWidth, buttonHeight);
}
} // namespace osmira::components
