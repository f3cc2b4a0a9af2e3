/*
 * Passes an on/off state from the thread that changes it to the audio thread: the callback stores
 * it in latestValue and marks the parameter, and the next drain copies it to blockValue.
 */
#include "parameters/ParameterBool.h"

namespace osmira
{
ParameterBool::ParameterBool (const juce::String& parameterID, const juce::String& parameterName, bool defaultValue,
                              StringFromBool toText, BoolFromString fromText)
    : halvane::ProcessorParameterBool (parameterID, parameterName, defaultValue, {}, std::move (toText), std::move (fromText))
{
    // Seeded by hand, since the listener is attached only afterwards and has heard nothing yet.
    latestValue.store (value.load());
    addListener (this);
}

ParameterBool::~ParameterBool()
{
    removeListener (this);
}

void ParameterBool::parameterValueChanged (int, float)
{
    // The stored state, so a value the lock rejected never reaches the engine.
    latestValue.store (range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, getValue()))));

    if (getOwner() != nullptr)
        markChanged();
}

void ParameterBool::setSampleRate (float rate) { sampleRate = rate; }

// There is no ramp: a switch takes effect whole at one drain, so the sample count is not needed.
void ParameterBool::updateForBlock (int) { blockValue = latestValue.load(); }
} // namespace osmira
