#pragma once

#include "components/DropButton.h"
#include "components/IncButton.h"
#include "components/Slider.h"

namespace osmira::panels
{
/** The filter: revision, cutoff, resonance, envelope amount, keyboard tracking, the filter envelope
    and the Q-compensation menu. Message thread. */
class FilterPanel : public juce::Component
{
public:
    explicit FilterPanel (Parameters& parameters);
    ~FilterPanel() override;

    void resized() override;

    components::IncButton revision;
    components::Slider cutoff;
    components::Slider resonance;
    components::Slider envelopeAmount;
    components::Slider keyboardTracking;
    components::Slider attack;
    components::Slider decay;
    components::Slider sustain;
    components::Slider release;
    components::DropButton qCompensation;
};
} // namespace osmira::panels
