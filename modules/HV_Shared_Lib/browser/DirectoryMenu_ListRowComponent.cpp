/*
 * Overlays a row of the directory list with a button that opens the list's popup. The list reuses
 * the component for other rows through updateRow(), so the button's visibility is worked out from
 * the current selection on each call.
 */
#include "DirectoryMenu_ListRowComponent.h"

#include "HV_Shared_Lib/browser/DirectoryMenu_List.h"
#include "HV_Shared_Lib/browser/PatchLibrary_Collection_ListRowComponent.h"

namespace halvane::ptb
{
DirectoryMenu_ListRowComponent::DirectoryMenu_ListRowComponent (DirectoryMenu_List& list, int row,
                                                                const std::array<juce::Image, PatchIcons::numIcons>& icons)
    : owner (list)
{
    setInterceptsMouseClicks (false, true);
    const auto& dots = icons[PatchIcons::largeMenuDots];
    menuButton.setImages (false, false, true, dots, 1.0f, juce::Colour (0xff000000), dots, 1.0f, juce::Colour (0xff555555), dots,
                          1.0f, juce::Colour (0xff000000), 0.0f);
    // Added hidden, because updateRow() below decides whether it shows.
    addChildComponent (menuButton);
    menuButton.onClick = [this] { owner.showPopup(); };
    updateRow (row);
}

void DirectoryMenu_ListRowComponent::updateRow (int row)
{
    // The selected row is -1 when nothing is selected, so without the first test a row of -1 would
    // count as selected.
    menuButton.setVisible (row >= 0 && row == owner.getSelectedRow (0));
    resized();
}

void DirectoryMenu_ListRowComponent::resized()
{
    if (getWidth() > 0 && getHeight() > 0)
        menuButton.setBounds (PatchLibrary_Collection_ListRowComponent::getButtonBounds (getWidth(), getHeight()));
}
} // namespace halvane::ptb
