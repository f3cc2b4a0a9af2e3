/*
 * Maps a whole-number parameter between three forms: the host's normalised 0..1 value, the plain
 * integer and its text. A single range object does the scaling and rounding, and the plain value
 * sits in one atomic float that setValue writes and getValue reads. Both text directions go
 * through the two stored converters, and reading a text first searches the texts the parameter
 * itself produces. Every number passes the range's snapping before it is stored, shown or
 * normalised, so the forms agree on the same whole step.
 */
#include "HV_Shared_Lib/parameters/ProcessorParameterInt.h"

#include "HV_Shared_Lib/parameters/ParameterNameShortener.h"

namespace halvane
{
namespace
{
    // Bounds the search in getPlainValueForText, which builds one string per value. A range of
    // 0..1023 is still searched; 0..1024 goes straight to the parser.
    constexpr int maximumNamedValues = 1024;

    juce::String comparableText (const juce::String& text)
    {
        // "Hi Cut" and "hicut" both become "hicut", so typed text need not match case or spacing.
        return text.toLowerCase().removeCharacters (" \t");
    }

    juce::NormalisableRange<float> makeIntegerRange (int minimum, int maximum)
    {
        // The functions are, in order, from normalised, to normalised and snap. In 0..5, 0.5 gives
        // 2.5, which snaps to 2 because halves round to even. When both ends are equal, the second
        // function returns 0 rather than dividing by zero.
        juce::NormalisableRange<float> range {
            static_cast<float> (minimum), static_cast<float> (maximum),
            [] (float start, float end, float v) { return juce::jlimit (start, end, start + v * (end - start)); },
            [] (float start, float end, float v) { return end > start ? juce::jlimit (0.0f, 1.0f, (v - start) / (end - start)) : 0.0f; },
            [] (float start, float end, float v) { return static_cast<float> (juce::roundToInt (juce::jlimit (start, end, v))); }
        };
        // Snapping is done by the third function above; the interval only tells readers of the
        // range its step size.
        range.interval = 1.0f;
        return range;
    }

    juce::AudioParameterIntAttributes makeAttributes (const juce::String& parameterLabel, ProcessorParameterInt::StringFromInt toText,
                                                      ProcessorParameterInt::IntFromString fromText)
    {
        return juce::AudioParameterIntAttributes()
            .withLabel (parameterLabel)
            .withCategory (juce::AudioProcessorParameter::genericParameter)
            .withStringFromValueFunction (std::move (toText))
            .withValueFromStringFunction (std::move (fromText));
    }
} // namespace

// The initialisers for value and defaultValue call range, so range must stay declared before them
// in the class. A default outside the limits is clamped: 15 in 0..10 is stored as 10, with a
// normalised default of 1.0.
ProcessorParameterInt::ProcessorParameterInt (const juce::ParameterID& parameterID, const juce::String& parameterName, int minimum,
                                              int maximum, int defaultInt, const juce::AudioParameterIntAttributes& attributes)
    : juce::RangedAudioParameter (parameterID, parameterName, attributes.getAudioProcessorParameterWithIDAttributes()),
      range (makeIntegerRange (minimum, maximum)),
      value (range.snapToLegalValue (static_cast<float> (defaultInt))),
      defaultValue (range.convertTo0to1 (range.snapToLegalValue (static_cast<float> (defaultInt)))),
      stringFromInt (attributes.getStringFromValueFunction() ? attributes.getStringFromValueFunction()
                                                             : StringFromInt ([] (int v, int) { return juce::String (v); })),
      intFromString (attributes.getValueFromStringFunction() ? attributes.getValueFromStringFunction()
                                                             : IntFromString ([] (const juce::String& text) { return text.getIntValue(); }))
{
}

// Empty converters pass through makeAttributes unchanged, and the constructor above then puts its
// defaults in their place.
ProcessorParameterInt::ProcessorParameterInt (const juce::String& parameterID, const juce::String& parameterName, int minimum, int maximum,
                                              int defaultInt, const juce::String& parameterLabel, StringFromInt toText, IntFromString fromText)
    : ProcessorParameterInt (juce::ParameterID { parameterID, 1 }, parameterName, minimum, maximum, defaultInt,
                             makeAttributes (parameterLabel, std::move (toText), std::move (fromText)))
{
}

ProcessorParameterInt::~ProcessorParameterInt() = default;

juce::String ProcessorParameterInt::getName (int maximumStringLength) const
{
    return ParameterNameShortener::shorten (name, maximumStringLength);
}

float ProcessorParameterInt::getValue() const
{
    // Derived classes can write value directly, so it is snapped again before it is normalised.
    return range.convertTo0to1 (range.snapToLegalValue (value.load()));
}

void ProcessorParameterInt::setValue (float newValue)
{
    if (isLocked() || std::isnan (newValue)) // a NaN from a host names no value: keep the current one
        return;

    // In 0..4, an input of 0.6 becomes 2.4 and is stored as 2, so getValue then reports 0.5 and
    // not the number the host sent.
    const auto snapped = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, newValue)));
    value.exchange (snapped);
    // Comes after the store, so get() already returns the new number inside the hook. It runs for
    // each accepted call, even when the snapped value equals the old one, and on the caller's
    // thread.
    valueChanged (juce::roundToInt (snapped));
}

float ProcessorParameterInt::getDefaultValue() const { return defaultValue; }

int ProcessorParameterInt::getNumSteps() const
{
    // Counts both ends: 0..4 has 5 steps.
    return static_cast<int> (juce::jmax (range.end, range.start) - range.start) + 1;
}

bool ProcessorParameterInt::isDiscrete() const { return true; }

juce::String ProcessorParameterInt::getText (float normalisedValue, int maximumStringLength) const
{
    // Snaps just as setValue does, so the text describes the value that this input would store.
    const auto plain = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalisedValue)));
    return stringFromInt (static_cast<int> (plain), maximumStringLength);
}

float ProcessorParameterInt::getValueForText (const juce::String& text) const
{
    return range.convertTo0to1 (range.snapToLegalValue (static_cast<float> (getPlainValueForText (text))));
}

int ProcessorParameterInt::getPlainValueForText (const juce::String& text) const
{
    // Named values ("Split", "Mono") are read back through the texts the parameter shows, so every
    // text it shows names its value whatever parser it was given.
    const auto key = comparableText (text);
    const auto first = static_cast<int> (range.start);
    const auto last = static_cast<int> (range.end);

    // An empty text skips the search, so it cannot match a value whose own text is blank. When
    // several values share a text, the lowest one wins.
    if (key.isNotEmpty() && last - first < maximumNamedValues)
        for (int v = first; v <= last; ++v)
            if (comparableText (stringFromInt (v, 1024)) == key)
                return v;

    // The parser's number is returned unclamped; getValueForText does the clamping, so "99" in
    // 0..10 ends as 1.0 there.
    return intFromString (text);
}

const juce::NormalisableRange<float>& ProcessorParameterInt::getNormalisableRange() const { return range; }

void ProcessorParameterInt::valueChanged (int) {}
} // namespace halvane
