/*
 * Draws a vector knob whose pointer is replaced by a centred picture, leaving binding and mouse
 * handling to the base class.
 */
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
    // The picture covers the middle of the knob, so it must let clicks and drags through.
    icon.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (icon);
    // Replaces the 66 x 66 of the base constructor, whose resize could not reach the override
    // below.
    setSize (40, 40);
}

SliderWithIcon::~SliderWithIcon() = default;

void SliderWithIcon::resized()
{
    Slider::resized();
    const auto image = icon.getImage();
    // A 12 pixel wide picture in a 40 pixel knob starts at x = 14; without a picture the bounds
    // are empty.
    icon.setBounds ((getWidth() - image.getWidth()) / 2, (getHeight() - image.getHeight()) / 2, image.getWidth(),
                    image.getHeight());
}

void SliderWithIcon::paint (juce::Graphics& g)
{
    // The vector knob with a narrower inset and no pointer: the icon sits where the pointer would be.
    paintVectorKnob (g, 2.0f, false);
}
} // namespace osmira::components
