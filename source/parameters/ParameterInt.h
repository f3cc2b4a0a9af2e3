#pragma once

#include "HV_Shared_Lib/parameters/ProcessorParameterInt.h"
#include "parameters/ParameterBase.h"

namespace osmira
{
/** A whole-number parameter of the instrument: the maker's int parameter joined with the audio-thread
    view of ParameterBase. The block value is a whole number within the range. */
class ParameterInt : public halvane::ProcessorParameterInt, public ParameterBase
{
public:
    ParameterInt (const juce::String& parameterID, const juce::String& name, int minimum, int maximum, int defaultValue,
                  StringFromInt stringFromInt, IntFromString intFromString);
    ~ParameterInt() override;

    /** Any thread: takes the parameter's stored value (not the requested one) and marks the change. */
    void parameterValueChanged (int parameterIndex, float newNormalisedValue) override;
    void setSampleRate (float rate) override;
    void updateForBlock (int numSamples) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterInt)
};
} // namespace osmira
