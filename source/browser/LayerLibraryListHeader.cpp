/*
 * Lays out and paints a title strip that shares its width with a search field. The constructor
 * adds the field without its options button, resized() gives it the middle half of the strip, and
 * getTitleArea() derives the title's room from where the field then stands. Painting relies on
 * that, so the field has to be placed before the title area means anything. When showSearchBar is
 * off, the title gets the whole width instead.
 */
#include "LayerLibraryListHeader.h"

#include "HV_Shared_Lib/browser/LookAndFeel.h"

namespace osmira::components
{
LayerLibraryListHeader::LayerLibraryListHeader (const juce::String& titleText) : ListHeader (titleText)
{
    layerSearchBar.optionsButton.setVisible (false);
    addAndMakeVisible (layerSearchBar);
    layerSearchBar.setPlaceholderText ("Search...");

    if (layerSearchBar.getJustificationType() != juce::Justification::centredLeft)
    {
        layerSearchBar.setJustification (juce::Justification::centredLeft);
        layerSearchBar.resized();
        layerSearchBar.repaint();
    }
}

void LayerLibraryListHeader::resized()
{
    if (!showSearchBar)
        return;

    // The margins are taken from both sides: a 400 x 50 strip puts the field at x 100, y 10, 200
    // wide and 30 high.
    const auto x = juce::roundToInt (0.25f * (float)getWidth());
    const auto y = juce::roundToInt (0.2f * (float)getHeight());
    layerSearchBar.setBounds (x, y, juce::jmax (0, getWidth() - 2 * x), juce::jmax (0, getHeight() - 2 * y));
}

juce::Rectangle<int> LayerLibraryListHeader::getTitleArea() const
{
    const auto indent = juce::jmin (getWidth(), juce::roundToInt (0.03f * (float) getWidth()) + 4);
    // The same gap is kept on both sides of the title. At width 400 the indent is 12 + 4 = 16 and
    // the field starts at 100, so the title runs from 16 to 84, 68 wide.
    const auto right = showSearchBar ? layerSearchBar.getX() - indent : getWidth() - indent;
    return { indent, 0, juce::jmax (0, right - indent), getHeight() };
}

void LayerLibraryListHeader::paint (juce::Graphics& g)
{
    const auto background = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    const auto dim = [] (juce::uint8 c) { return (juce::uint8) (int) ((float) c * 0.8f); };
    g.setColour (juce::Colour (dim (background.getRed()), dim (background.getGreen()), dim (background.getBlue()), background.getAlpha()));
    g.fillRect (-1, -1, getWidth() + 2, getHeight() + 2);

    const auto area = getTitleArea();
    if (area.isEmpty())
        return;

    auto font = GUI_Base::lookAndFeel != nullptr ? GUI_Base::lookAndFeel->getHeaderFont() : g.getCurrentFont();
    // Shrinks to the room beside the search field rather than running under it.
    const auto width = font.getStringWidthFloat (title);
    // String width grows with font height, so the ratio of room to width is the scale needed: a
    // title 100 wide in a room of 68 is drawn at 0.68 of its height. Below 0.5 the shrinking stops
    // and drawText ends the title in an ellipsis.
    if (width > (float) area.getWidth())
        font.setHeight (font.getHeight() * juce::jmax (0.5f, (float) area.getWidth() / juce::jmax (1.0f, width)));
    g.setFont (font);
    g.setColour (findColour (juce::ListBox::textColourId));
    g.drawText (title, area, showSearchBar ? juce::Justification::centredLeft : juce::Justification::centred, true);
}
} // namespace osmira::components
