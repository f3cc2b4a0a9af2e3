#include "components/LearnOverlay.h"

#include "lookandfeel/Colours.h"

namespace osmira::components
{
void paintLearnOverlay (juce::Graphics& g, const halvane::gui::MidiMappable_GUI_Base& mappable, juce::Rectangle<float> area,
                        float fontHeight)
{
    // overlayGrey is stored fully transparent: the box takes the control's own overlay alpha.
    mappable.paintOverlayBox (g, area, fontHeight, colours::overlayGrey,
                              mappable.isCurrentLearnTarget() ? colours::layerA : juce::Colours::white);
}

void MidiMappableGuiBase::paintOverlay (juce::Graphics& g, juce::Rectangle<float> area, float fontHeight)
{
    paintLearnOverlay (g, *this, area, fontHeight);
}
} // namespace osmira::components
