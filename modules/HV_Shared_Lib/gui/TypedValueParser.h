#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace halvane::gui
{
/** Turns what a user types into a value tip into a parameter value, or refuses it.

    The parameter's own text parser (getValueForText) does the reading; this only decides what to
    hand it, so that a typed value is either understood or refused, never silently mangled:
    - a number, optionally followed by a unit the parameter itself prints ("-12 dB", "50%", "250 ms");
    - a number with the multiplier k or M, alone ("2k") or before a unit the parameter prints
      ("1.5 kHz" where it prints "Hz"): the multiplied number goes to the parser;
    - a note value ("1/4", "1/8D", "1/16 T") while the parameter shows note values;
    - any other text only when the parameter reads it back to the same text ("Saw", "C5").
    Unknown units or letters, exponents and stray characters are refused.
    Message thread (it asks the parameter for texts). */
class TypedValueParser
{
public:
    struct Result
    {
        bool accepted = false;
        float normalisedValue = 0.0f;  // when accepted
        juce::String textForParameter; // what was handed to the parameter's parser
    };

    static Result parse (const juce::RangedAudioParameter& parameter, const juce::String& typed);

    /** A plain number with an optional k or M multiplier and nothing else ("2k" -> 2000). */
    static std::optional<double> parseNumber (const juce::String& typed);

private:
    struct LeadingNumber
    {
        double value = 0.0;
        int length = 0; // characters taken by the number; 0 when the text does not start with one
    };

    static LeadingNumber readLeadingNumber (const juce::String& text);
    static juce::String formatNumber (double value);
    static juce::StringArray getUnitsOf (const juce::RangedAudioParameter& parameter, bool& showsNoteValues);
    static std::optional<double> multiplierOf (juce::juce_wchar prefix);
};
} // namespace halvane::gui
