#pragma once

#include "components/Slider.h"

namespace osmira::components
{
/** A small vector knob (40 x 40) with a picture in its middle: the rise arrow (icon 0), the fall arrow
    (icon 1) or none. Arc without pointer. Message thread. */
class SliderWithIcon : public Slider
{
public:
    SliderWithIcon (const juce::String& parameterID, int icon, Parameters& parameters);
    ~SliderWithIcon() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static juce::String getIconName (int icon);

    juce::ImageComponent icon;
};
} // namespace osmira::components
