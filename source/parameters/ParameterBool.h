#pragma once

#include "HV_Shared_Lib/parameters/ProcessorParameterBool.h"
#include "parameters/ParameterBase.h"

namespace osmira
{
/** An on/off parameter of the instrument: the maker's bool parameter joined with the audio-thread view
    of ParameterBase. The block value is 0 or 1. */
class ParameterBool : public halvane::ProcessorParameterBool, public ParameterBase
{
public:
    ParameterBool (const juce::String& parameterID, const juce::String& name, bool defaultValue,
                   StringFromBool stringFromBool, BoolFromString boolFromString);
    ~ParameterBool() override;

    /** Any thread: takes the parameter's stored state (not the requested one) and marks the change. */
    void parameterValueChanged (int parameterIndex, float newNormalisedValue) override;
    void setSampleRate (float rate) override;
    void updateForBlock (int numSamples) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterBool)
};
} // namespace osmira
