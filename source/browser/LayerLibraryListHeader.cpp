#include "LayerLibraryListHeader.h"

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

    const auto x = juce::roundToInt (0.25f * (float)getWidth());
    const auto y = juce::roundToInt (0.2f * (float)getHeight());
    layerSearchBar.setBounds (x, y, juce::jmax (0, getWidth() - 2 * x), juce::jmax (0, getHeight() - 2 * y));
}
} // namespace osmira::components
