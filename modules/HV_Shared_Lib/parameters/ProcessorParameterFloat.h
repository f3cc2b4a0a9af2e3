#pragma once

#include "HV_Shared_Lib/parameters/ProcessorParameterBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace halvane
{
/** A host-visible continuous parameter over a NormalisableRange with a lock flag, a restore-from-patch
    flag and its own text conversion. Stored values respect the range's interval.

    setValue may run on the host's audio thread or the message thread; it is allocation-free.
*/
class ProcessorParameterFloat : public juce::RangedAudioParameter, public ProcessorParameterBase
{
public:
    using StringFromValue = std::function<juce::String (float value, int maximumStringLength)>;
    using ValueFromString = std::function<float (const juce::String& text)>;

    /** Converters from the attributes, else fixed decimals chosen from the interval and the leading number. */
    ProcessorParameterFloat (const juce::ParameterID& parameterID, const juce::String& name, juce::NormalisableRange<float> range,
                             float defaultValue, const juce::AudioParameterFloatAttributes& attributes = {});

    /** The product's form: id with version hint 1; empty converters mean the defaults. */
    ProcessorParameterFloat (const juce::String& parameterID, const juce::String& name, juce::NormalisableRange<float> range,
                             float defaultValue, const juce::String& label, StringFromValue stringFromValue,
                             ValueFromString valueFromString);
    ~ProcessorParameterFloat() override;

    /** The whole name when it fits, else the shortened form that keeps names apart (ParameterNameShortener). */
    juce::String getName (int maximumStringLength) const override;
    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isAutomatable() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override;

    /** The plain value a text names, before the range clamps and snaps it (it may lie outside the
        range, or be NaN when the text names none). */
    float getPlainValueForText (const juce::String& text) const;

    /** Called by setValue after a change was stored (not while locked). */
    virtual void valueChanged (float newValue);

    /** The current plain value. Any thread. */
    float get() const noexcept { return value.load(); }

    /** Decimal places of the default text for a range interval: 7 for no interval, 0 for whole
        intervals, else enough for the interval (0.01 -> 2, 0.25 -> 2, 0.001 -> 3). */
    static int getDecimalPlacesForInterval (float interval) noexcept;

protected:
    const juce::NormalisableRange<float> range;
    std::atomic<float> value;
    const float valueDefault;
    const StringFromValue stringFromValue;
    const ValueFromString valueFromString;
    const bool automatable = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorParameterFloat)
};
} // namespace halvane
