#pragma once

#include "HV_Shared_Lib/parameters/ProcessorParameterFloat.h"
#include "parameters/ParameterBase.h"

namespace osmira
{
/** A continuous parameter of the instrument: the maker's float parameter joined with the audio-thread
    view of ParameterBase. Changes are smoothed linearly over 0.05 s in the normalised domain; while the
    ramp runs, the parameter re-queues itself every sub-block. */
class ParameterFloat : public halvane::ProcessorParameterFloat, public ParameterBase
{
public:
    ParameterFloat (const juce::String& parameterID, const juce::String& name, juce::NormalisableRange<float> range,
                    float defaultValue, StringFromValue stringFromValue, ValueFromString valueFromString);
    ~ParameterFloat() override;

    /** Any thread: the parameter's stored normalised value (not the requested one) becomes the smoother's
        target, then the change is marked. */
    void parameterValueChanged (int parameterIndex, float newNormalisedValue) override;

    /** prepareToPlay: resets the smoother for the rate and jumps to the target. */
    void setSampleRate (float rate) override;

    /** Audio thread: advances the smoother, maps to the plain range, re-marks while ramping. */
    void updateForBlock (int numSamples) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterFloat)
};
} // namespace osmira
