#pragma once

#include "HV_Shared_Lib/ptb/PatchIcons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace halvane::ptb
{
class PatchLibrary_List;

/** The row component of the Collection column: the selected collection (never "ALL") shows a dots
    button that opens the column's popup. Clicks elsewhere on the row reach the list box.
    Message thread. */
class PatchLibrary_Collection_ListRowComponent : public juce::Component
{
public:
    PatchLibrary_Collection_ListRowComponent (PatchLibrary_List& owner, int row,
                                              const std::array<juce::Image, PatchIcons::numIcons>& icons);

    virtual void updateRow (int row);
    void resized() override;

    /** The layout shared with the directory list's rows: a 4 % right margin and one button slot. */
    static juce::Rectangle<int> getButtonBounds (int width, int height);

    juce::ImageButton menuButton;

private:
    PatchLibrary_List& owner;
    std::array<juce::Image, PatchIcons::numIcons> icons;
};
} // namespace halvane::ptb
