/*
 * Moves a float parameter's value to the audio thread through the smoother instead of latestValue.
 * The callback sets the target; each drain advances the ramp, converts the result to the plain
 * value and queues the parameter again until the ramp ends.
 */
#include "parameters/ParameterFloat.h"

namespace osmira
{
ParameterFloat::ParameterFloat (const juce::String& parameterID, const juce::String& parameterName, juce::NormalisableRange<float> rangeToUse,
                                float defaultValue, StringFromValue toText, ValueFromString fromText)
    : halvane::ProcessorParameterFloat (parameterID, parameterName, std::move (rangeToUse), defaultValue, {}, std::move (toText), std::move (fromText))
{
    // The default is normalised here, which is the unit the smoother works in throughout.
    smoother.resetTo (getDefaultValue());
    addListener (this);
}

ParameterFloat::~ParameterFloat()
{
    removeListener (this);
}

void ParameterFloat::parameterValueChanged (int, float)
{
    // The stored value, so a value the lock rejected never reaches the engine.
    smoother.setTarget (getValue());

    if (getOwner() != nullptr)
        markChanged();
}

void ParameterFloat::setSampleRate (float rate)
{
    sampleRate = rate;
    smoother.reset (rate);
}

void ParameterFloat::updateForBlock (int numSamples)
{
    const auto smoothed = smoother.advance (numSamples);
    // Converted after smoothing, so any skew or step of the range shapes the ramp in plain units.
    blockValue = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, smoothed)));

    // The drain cleared the pending flag before this call, so the mark is accepted and serves the
    // next drain.
    if (smoother.isRamping())
        markChanged();
}
} // namespace osmira
