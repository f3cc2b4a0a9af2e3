/*
 * Keeps the envelope's knobs as public members, so other code can reach each one directly, while
 * the panel creates and places them.
 */
#pragma once

#include "components/Slider.h"

namespace osmira::panels
{
/** The amplifier envelope. Message thread. */
class AmplifierPanel : public juce::Component
{
public:
    explicit AmplifierPanel (Parameters& parameters);
    ~AmplifierPanel() override;

    void resized() override;

    components::Slider attack;
    components::Slider decay;
    components::Slider sustain;
    components::Slider release;
};
} // namespace osmira::panels
