#pragma once

#include "HV_Shared_Lib/parameters/ProcessorParameterBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace halvane
{
/** A host-visible whole-number parameter over minimum..maximum with a lock flag, a restore-from-patch
    flag and its own text conversion. Values are clamped and rounded to the nearest integer (halves to
    even); the parameter reports itself discrete.

    setValue may run on the host's audio thread or the message thread; it is allocation-free.
*/
class ProcessorParameterInt : public juce::RangedAudioParameter, public ProcessorParameterBase
{
public:
    using StringFromInt = std::function<juce::String (int value, int maximumStringLength)>;
    using IntFromString = std::function<int (const juce::String& text)>;

    /** Converters from the attributes, else decimal text and the leading integer of a text. */
    ProcessorParameterInt (const juce::ParameterID& parameterID, const juce::String& name, int minimum, int maximum,
                           int defaultValue, const juce::AudioParameterIntAttributes& attributes = {});

    /** The product's form: id with version hint 1; empty converters mean the defaults. */
    ProcessorParameterInt (const juce::String& parameterID, const juce::String& name, int minimum, int maximum,
                           int defaultValue, const juce::String& label, StringFromInt stringFromInt, IntFromString intFromString);
    ~ProcessorParameterInt() override;

    /** The whole name when it fits, else the shortened form that keeps names apart (ParameterNameShortener). */
    juce::String getName (int maximumStringLength) const override;
    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override;

    /** The whole number a text names, before the range clamps it: one of the parameter's own texts
        (compared ignoring case and blanks) names its value; any other text goes to the parser. */
    int getPlainValueForText (const juce::String& text) const;

    /** Called by setValue after a change was stored (not while locked). */
    virtual void valueChanged (int newValue);

    /** The current plain value. Any thread. */
    int get() const noexcept { return juce::roundToInt (value.load()); }

protected:
    const juce::NormalisableRange<float> range;
    std::atomic<float> value;
    const float defaultValue;
    const StringFromInt stringFromInt;
    const IntFromString intFromString;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorParameterInt)
};
} // namespace halvane
