#pragma once

#include "components/Slider.h"
#include "components/ToggleButton.h"

namespace osmira::panels
{
/** Wheel-mod: the LFO/noise source mix and the five destinations of the modulation wheel. Message thread. */
class WheelModPanel : public juce::Component
{
public:
    explicit WheelModPanel (Parameters& parameters);
    ~WheelModPanel() override;

    void resized() override;

    components::Slider sourceMix;
    components::ToggleButton frequencyA;
    components::ToggleButton frequencyB;
    components::ToggleButton pulseWidthA;
    components::ToggleButton pulseWidthB;
    components::ToggleButton filter;
};
} // namespace osmira::panels
