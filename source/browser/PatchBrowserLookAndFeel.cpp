#include "PatchBrowserLookAndFeel.h"

#include "lookandfeel/Colours.h"

namespace osmira::lookandfeel
{
PatchBrowser::PatchBrowser()
{
    // The base constructor ran the base colour set; now every accent-derived id takes the product red.
    PatchBrowser::initColours();
}

void PatchBrowser::initColours()
{
    halvane::ptb::LookAndFeel::initColours();

    for (const auto id : {(int)juce::ScrollBar::thumbColourId, (int)juce::ProgressBar::foregroundColourId,
                          (int)juce::ListBox::outlineColourId, (int)juce::CaretComponent::caretColourId})
        setColour (id, getAccentColour());
}

juce::Colour PatchBrowser::getAccentColour() const
{
    return colours::layerA;
}
} // namespace osmira::lookandfeel
