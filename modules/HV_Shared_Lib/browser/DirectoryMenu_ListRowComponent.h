#pragma once

#include "HV_Shared_Lib/ptb/PatchIcons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace halvane::ptb
{
class DirectoryMenu_List;

/** A row of the directory list: the selected row shows a dots button that opens the list's popup.
    Clicks elsewhere on the row reach the list box. Message thread. */
class DirectoryMenu_ListRowComponent : public juce::Component
{
public:
    DirectoryMenu_ListRowComponent (DirectoryMenu_List& owner, int row,
                                    const std::array<juce::Image, PatchIcons::numIcons>& icons);

    virtual void updateRow (int row);
    void resized() override;

    juce::ImageButton menuButton;

private:
    DirectoryMenu_List& owner;
};
} // namespace halvane::ptb
