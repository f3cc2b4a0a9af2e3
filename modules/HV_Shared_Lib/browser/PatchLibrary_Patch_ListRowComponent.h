#pragma once

#include "HV_Shared_Lib/ptb/PatchIcons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace halvane::ptb
{
class PatchLibrary_PatchList;

/** The row component of the patch column: heart (favourite), alpha mark and, on the selected row, a
    dots button that opens the column's popup. While the program-change list is shown it also draws
    the name, lets the user mark rows (click, Ctrl, Shift) and starts the drag of one row
    ("ProgramChange") or of the marked rows ("ProgramChangeMulti"). Message thread. */
class PatchLibrary_Patch_ListRowComponent : public juce::Component
{
public:
    PatchLibrary_Patch_ListRowComponent (PatchLibrary_PatchList& owner, int row);

    virtual void updateRow (int newRow);
    virtual void layoutButtons();

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override { layoutButtons(); }

    /** The label a drag of this row shows: the name, plus " + n more" for n further marked rows. */
    juce::String getDragLabel() const;

    int row = -1;
    juce::ValueTree entry;
    PatchLibrary_PatchList& owner;
    juce::String dragDescription;
    juce::ImageButton favouriteButton;
    juce::ImageButton alphaMark;
    juce::ImageButton menuButton;
    bool wasSelected = false;

private:
    void applyTint (juce::Colour tint);
    void markRange (int from, int to);
};

/** The shared icon set of the patch rows, rendered once on first use. Message thread. */
const std::array<juce::Image, PatchIcons::numIcons>& getRowIcons();
} // namespace halvane::ptb
