/*
 * Handles the input and drawing shared by ticked lists. Clicks, double clicks and Return all end
 * in the subclass's flipEnablement, which owns the on or off state; this class stores none and is
 * told it again through `enabled` at each drawTickedRow. The row height fixes both the tick column
 * and the text size, so hit area and drawing stay aligned.
 */
#include "HV_Shared_Lib/gui/TickedDeviceList.h"

#include "HV_Shared_Lib/gui/Palette.h"

namespace halvane::gui
{
TickedDeviceList::TickedDeviceList (const juce::String& noItemsText) : juce::ListBox ({}, nullptr), noItemsMessage (noItemsText)
{
    setOutlineThickness (1);
}

void TickedDeviceList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);

    // With rows 20 high, x from 0 to 19 switches the row and x from 20 on only selects it.
    if (e.x < getTickX())
        flipEnablement (row);
}

void TickedDeviceList::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    flipEnablement (row);
}

void TickedDeviceList::returnKeyPressed (int row)
{
    flipEnablement (row);
}

void TickedDeviceList::paintOverChildren (juce::Graphics& g)
{
    ListBox::paintOverChildren (g);

    // Over the children: an opaque background makes the list's viewport opaque, and it would hide
    // a message painted underneath.
    if (getNumRows() == 0)
    {
        g.setColour (Palette::secondaryText);
        g.setFont (0.6f * (float)getRowHeight());
        g.drawText (noItemsMessage, 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}

void TickedDeviceList::drawTickedRow (juce::Graphics& g, const juce::String& name, int width, int height, bool enabled)
{
    // In a row 20 high the box is 15 wide, spans x 5 to 20 and starts at y 2.5; the name begins at
    // x 25.
    const auto x = getTickX();
    const auto tickW = (float)height * 0.75f;
    getLookAndFeel().drawTickBox (g, *this, (float)x - tickW, ((float)height - tickW) * 0.5f, tickW, tickW, enabled, true, true, false);

    const auto textColour = findColour (juce::ListBox::textColourId, true).withMultipliedAlpha (enabled ? 1.0f : 0.6f);
    const juce::Rectangle<int> bounds{x + 5, 0, width - x - 5, height};

    juce::AttributedString attributedString{name};
    attributedString.setColour (textColour);
    attributedString.setFont ((float)bounds.getHeight() * 0.6f);
    attributedString.setJustification (juce::Justification::centredLeft);
    // Without wrapping, a long name stays on one line instead of running out of the row.
    attributedString.setWordWrap (juce::AttributedString::WordWrap::none);

    juce::TextLayout layout;
    layout.createLayout (attributedString, (float)bounds.getWidth(), (float)bounds.getHeight());
    layout.draw (g, bounds.toFloat());
}
} // namespace halvane::gui
