/*
 * Hands a whole number to the audio thread in two stages: latestValue takes it on the changing
 * thread, and blockValue takes it at the next drain, so the engine's value does not move in the
 * middle of a sub-block.
 */
#include "parameters/ParameterInt.h"

namespace osmira
{
ParameterInt::ParameterInt (const juce::String& parameterID, const juce::String& parameterName, int minimum, int maximum,
                            int defaultInt, StringFromInt toText, IntFromString fromText)
    : halvane::ProcessorParameterInt (parameterID, parameterName, minimum, maximum, defaultInt, {}, std::move (toText), std::move (fromText))
{
    // The initial value raises no callback here, because the listener is attached on the next
    // line.
    latestValue.store (value.load());
    addListener (this);
}

ParameterInt::~ParameterInt()
{
    removeListener (this);
}

void ParameterInt::parameterValueChanged (int, float)
{
    // The stored value, so a value the lock rejected never reaches the engine.
    latestValue.store (range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, getValue()))));

    if (getOwner() != nullptr)
        markChanged();
}

void ParameterInt::setSampleRate (float rate) { sampleRate = rate; }

// Copied without smoothing: a step from 2 to 5 does not pass through 3 or 4.
void ParameterInt::updateForBlock (int) { blockValue = latestValue.load(); }
} // namespace osmira
