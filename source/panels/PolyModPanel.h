#pragma once

#include "components/Slider.h"
#include "components/ToggleButton.h"

namespace osmira::panels
{
/** Poly-mod: filter-envelope and oscillator 2 amounts and the three destinations. Message thread. */
class PolyModPanel : public juce::Component
{
public:
    explicit PolyModPanel (Parameters& parameters);
    ~PolyModPanel() override;

    void resized() override;

    components::Slider filterEnvelopeAmount;
    components::Slider osc2Amount;
    components::ToggleButton frequencyA;
    components::ToggleButton pulseWidthA;
    components::ToggleButton filter;
};
} // namespace osmira::panels
