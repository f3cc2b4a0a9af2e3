#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** A --set or --set-normalised value given to one parameter. A plain value must lie in the
    parameter's range; a text is read by the parameter itself ("-3 dB", "Split", "1 kHz", "1/16") and
    must name a value it can take. Nothing is clamped silently. */
class ParameterSetting
{
public:
    /** The normalised value the text sets, or an empty result with the reason in error. */
    static std::optional<float> toNormalised (const juce::RangedAudioParameter& parameter, const juce::String& text,
                                              bool normalised, juce::String& error);

private:
    static std::optional<float> fromPlainNumber (const juce::RangedAudioParameter& parameter, double plain, juce::String& error);
    static std::optional<float> fromText (const juce::RangedAudioParameter& parameter, const juce::String& text, juce::String& error);
    static juce::String describeRange (const juce::RangedAudioParameter& parameter);
};
