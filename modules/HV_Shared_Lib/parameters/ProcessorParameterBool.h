#pragma once

#include "HV_Shared_Lib/parameters/ProcessorParameterBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace halvane
{
/** A host-visible on/off parameter with a lock flag, a restore-from-patch flag and its own text
    conversion. The value is stored as 0 or 1.

    setValue may run on the host's audio thread or the message thread; it is allocation-free. Text
    conversion allocates and serves display and parsing only.
*/
class ProcessorParameterBool : public juce::RangedAudioParameter, public ProcessorParameterBase
{
public:
    using StringFromBool = std::function<juce::String (bool value, int maximumStringLength)>;
    using BoolFromString = std::function<bool (const juce::String& text)>;

    /** Empty converters are replaced by the defaults: "On"/"Off" (translated), and a parser that accepts
        "on", "yes", "true" / "off", "no", "false" (any case), else a leading non-zero integer. */
    ProcessorParameterBool (const juce::String& parameterID, const juce::String& name, bool defaultValue,
                            const juce::String& label, StringFromBool stringFromBool, BoolFromString boolFromString);
    ~ProcessorParameterBool() override;

    /** The whole name when it fits, else the shortened form that keeps names apart (ParameterNameShortener). */
    juce::String getName (int maximumStringLength) const override;
    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override;

    /** Called by setValue after a change was stored (not while locked). Any thread setValue runs on. */
    virtual void valueChanged (bool newValue);

    /** The current state. Any thread. */
    bool get() const noexcept { return value.load() >= 0.5f; }

    static juce::String defaultText (bool value, int maximumStringLength);
    static BoolFromString makeDefaultParser();

protected:
    const juce::NormalisableRange<float> range { 0.0f, 1.0f, 1.0f };
    std::atomic<float> value;
    const float valueDefault;
    const StringFromBool stringFromBool;
    const BoolFromString boolFromString;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorParameterBool)
};
} // namespace halvane
