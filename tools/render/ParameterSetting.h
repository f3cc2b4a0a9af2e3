#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** A --set or --set-normalised value given to one parameter. One of the texts the parameter shows
    ("-3 dB", "Split", "1/16", also "3" of a filter revision) names its value; otherwise a plain value
    must lie in the parameter's range, and a number with a unit ("1 kHz") is read by the parameter
    itself and must name a value it can take. Nothing is clamped silently. */
class ParameterSetting
{
public:
    /** The normalised value the text sets, or an empty result with the reason in error. */
    static std::optional<float> toNormalised (const juce::RangedAudioParameter& parameter, const juce::String& text,
                                              bool normalised, juce::String& error);

private:
    static std::optional<float> fromPlainNumber (const juce::RangedAudioParameter& parameter, double plain, juce::String& error);
    static std::optional<float> fromShownText (const juce::RangedAudioParameter& parameter, const juce::String& text);
    static std::optional<float> fromText (const juce::RangedAudioParameter& parameter, const juce::String& text, juce::String& error);
    static juce::String describeRange (const juce::RangedAudioParameter& parameter);
};
