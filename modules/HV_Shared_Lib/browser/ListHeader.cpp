#include "ListHeader.h"

#include "HV_Shared_Lib/browser/LookAndFeel.h"

namespace halvane::ptb
{
ListHeader::ListHeader (const juce::String& titleText) : title (titleText)
{
    setOpaque (true);
    addAndMakeVisible (searchBar);
    searchBar.setPlaceholderText ("Search...");
    searchBar.setJustification (juce::Justification::centredLeft);
}

void ListHeader::resized()
{
    if (!showSearchBar)
        return;

    const auto x = juce::roundToInt (0.25f * (float)getWidth());
    const auto y = juce::roundToInt (0.2f * (float)getHeight());
    searchBar.setBounds (x, y, juce::jmax (0, getWidth() - 2 * x), juce::jmax (0, getHeight() - 2 * y));
}

void ListHeader::paint (juce::Graphics& g)
{
    const auto background = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    const auto dim = [] (juce::uint8 c) { return (juce::uint8) (int)((float)c * 0.8f); };
    g.setColour (
        juce::Colour (dim (background.getRed()), dim (background.getGreen()), dim (background.getBlue()), background.getAlpha()));
    g.fillRect (-1, -1, getWidth() + 2, getHeight() + 2);
    g.setColour (findColour (juce::ListBox::textColourId));

    if (GUI_Base::lookAndFeel != nullptr)
        g.setFont (GUI_Base::lookAndFeel->getHeaderFont());

    if (showSearchBar)
        g.drawText ("   " + title, getLocalBounds(), juce::Justification::left, true);
    else
        g.drawText (title, getLocalBounds(), juce::Justification::centred, true);
}
} // namespace halvane::ptb
