#pragma once

#include "components/Slider.h"
#include "components/ToggleButton.h"

#include <vector>

namespace osmira::panels
{
/** Oscillator 1: frequency (resting on 49 steps), sawtooth and square switches, pulse width and hard
    sync, each bound to the edited layer. Message thread. */
class Osc1Panel : public juce::Component
{
public:
    explicit Osc1Panel (Parameters& parameters);
    ~Osc1Panel() override;

    void resized() override;

    /** The values the frequency knob rests on: i / 48 for i = 0 ... 48. */
    static std::vector<float> makeFrequencySteps();

    components::Slider frequency;
    components::ToggleButton sawtooth;
    components::ToggleButton square;
    components::Slider pulseWidth;
    components::ToggleButton sync;
};
} // namespace osmira::panels
