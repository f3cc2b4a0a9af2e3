#include "components/SliderWithIcon.h"

#include "editor/GuiResources.h"

namespace osmira::components
{
juce::String SliderWithIcon::getIconName (int kind)
{
    if (kind == 0)
        return "icons/rise-arrow.png";
    if (kind == 1)
        return "icons/fall-arrow.png";
    return {};
}

SliderWithIcon::SliderWithIcon (const juce::String& parameterID, int kind, Parameters& parameters)
    : Slider (parameterID, VectorKnob, parameters)
{
    icon.setImagePlacement (juce::RectanglePlacement::centred);
    if (const auto name = getIconName (kind); name.isNotEmpty())
        icon.setImage (loadGuiImage (name));
    icon.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (icon);
    setSize (40, 40);
}

SliderWithIcon::~SliderWithIcon() = default;

void SliderWithIcon::resized()
{
    Slider::resized();
    const auto image = icon.getImage();
    icon.setBounds ((getWidth() - image.getWidth()) / 2, (getHeight() - image.getHeight()) / 2, image.getWidth(), image.getHeight());
}

void SliderWithIcon::paint (juce::Graphics& g)
{
    // The type 7 knob with a narrower inset and no pointer: the icon sits where the pointer would be.
    const auto w = (float) std::max (getWidth() - 4, 0);
    const auto h = (float) std::max (getHeight() - 4, 0);
    const auto r = std::min (w, h) / 2.0f;
    const juce::Point<float> c (w / 2.0f + 2.0f, h / 2.0f + 2.0f);
    const juce::PathStrokeType stroke (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const auto arc = getVectorArc();

    juce::Path track;
    track.addCentredArc (c.x, c.y, r, r, 0.0f, arc.getStart(), -arc.getStart(), true);
    g.setColour (findColour (juce::Slider::rotarySliderOutlineColourId));
    g.strokePath (track, stroke);

    juce::Path value;
    value.addCentredArc (c.x, c.y, r, r, 0.0f, arc.getStart(), arc.getEnd(), true);
    g.setColour (findColour (juce::Slider::rotarySliderFillColourId));
    g.strokePath (value, stroke);
}
} // namespace osmira::components
