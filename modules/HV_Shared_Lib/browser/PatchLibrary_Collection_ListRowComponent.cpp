/*
 * Puts the dots button on the topmost selected row of the Collection column: the list passes a row
 * number when it creates or reuses the component, and a click goes back to the list, which opens
 * its popup.
 */
#include "PatchLibrary_Collection_ListRowComponent.h"

#include "HV_Shared_Lib/browser/PatchLibrary_List.h"

namespace halvane::ptb
{
PatchLibrary_Collection_ListRowComponent::PatchLibrary_Collection_ListRowComponent (
    PatchLibrary_List& list, int row, const std::array<juce::Image, PatchIcons::numIcons>& iconSet)
    : owner (list), icons (iconSet)
{
    setInterceptsMouseClicks (false, true);
    const auto& dots = icons[PatchIcons::menuDots];
    menuButton.setImages (false, false, true, dots, 1.0f, juce::Colour (0xff000000), dots, 1.0f, juce::Colour (0xff555555), dots,
                          1.0f, juce::Colour (0xff000000), 0.0f);
    addChildComponent (menuButton);
    menuButton.onClick = [this] { owner.showPopup(); };
    updateRow (row);
}

void PatchLibrary_Collection_ListRowComponent::updateRow (int row)
{
    // Row 0 is left out because the list keeps its ALL row there.
    menuButton.setVisible (row >= 1 && row == owner.getSelectedRow (0) && owner.popupEnabled);
    resized();
}

juce::Rectangle<int> PatchLibrary_Collection_ListRowComponent::getButtonBounds (int w, int h)
{
    // For a row of 400 by 20, v is 2, the margin 16 and the slot 30 wide from x 354; with p at 3
    // the button is {357, 5, 24, 10}.
    const auto v = juce::roundToInt (0.1f * (float)h);
    const auto innerHeight = juce::jmax (0, h - 2 * v);
    auto x = w - juce::jmin (w, juce::roundToInt (0.04f * (float)w));
    const auto s = juce::roundToInt (0.075f * (float)w);
    const auto b = juce::jmin (x, s);
    x -= b;
    const auto p = juce::roundToInt (0.1f * (float)s);
    return {x + p, v + p, juce::jmax (0, b - 2 * p), juce::jmax (0, innerHeight - 2 * p)};
}

void PatchLibrary_Collection_ListRowComponent::resized()
{
    if (getWidth() > 0 && getHeight() > 0)
        menuButton.setBounds (getButtonBounds (getWidth(), getHeight()));
}
} // namespace halvane::ptb
