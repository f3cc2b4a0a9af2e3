#pragma once

#include "effects/EffectParameterSource.h"

namespace osmira
{
class Parameters;
}

namespace osmira::dsp
{
/** The effects' view of the instrument's parameter model: effect parameters by plain id (layer 0),
    their per-block values, preset writes and the instance settings. Lives as long as the model. */
class ParametersEffectSource : public EffectParameterSource
{
public:
    explicit ParametersEffectSource (Parameters& parameterModel) : parameters (parameterModel) {}

    BlockValue findBlockValue (const juce::String& id) override;
    void setParameterValue (const juce::String& id, float plainValue) override;
    juce::ValueTree getInstanceSettings() override;

private:
    Parameters& parameters;
};
} // namespace osmira::dsp
