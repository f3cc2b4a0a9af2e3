#pragma once

#include "components/Slider.h"

namespace osmira::panels
{
/** The mixer section: oscillator 1, oscillator 2 and noise levels. Message thread. */
class MixerPanel : public juce::Component
{
public:
    explicit MixerPanel (Parameters& parameters);
    ~MixerPanel() override;

    void resized() override;

    components::Slider osc1Level;
    components::Slider osc2Level;
    components::Slider noiseLevel;
};
} // namespace osmira::panels
