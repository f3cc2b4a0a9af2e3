/*
 * Keeps a continuous value in plain units in an atomic and converts where the host touches it,
 * since the host exchanges numbers from 0 to 1. Incoming numbers are clamped, mapped through the
 * range and snapped to its interval before being stored or shown, so the text for a position
 * matches what setValue would store there. Typed text takes the opposite path, from a plain number
 * to a snapped and then normalised one. The constructors settle both text converters, which stay
 * fixed afterwards.
 */
#include "HV_Shared_Lib/parameters/ProcessorParameterFloat.h"

#include "HV_Shared_Lib/parameters/ParameterNameShortener.h"
#include "HV_Shared_Lib/utils/ApproximatelyEqual.h"

#include <cmath>

namespace halvane
{
namespace
{
    constexpr int maximumDecimalPlaces = 7;

    ProcessorParameterFloat::StringFromValue makeDefaultText (float interval)
    {
        // The count is worked out once and captured, so it is not derived again for each text.
        const auto decimals = ProcessorParameterFloat::getDecimalPlacesForInterval (interval);

        return [decimals] (float v, int maximumStringLength)
        {
            // A maximum length of 0 or less means the text is not cut.
            auto text = decimals > 0 ? juce::String (v, decimals) : juce::String (v);
            return maximumStringLength > 0 ? text.substring (0, maximumStringLength) : text;
        };
    }

    juce::AudioParameterFloatAttributes makeAttributes (const juce::String& parameterLabel, ProcessorParameterFloat::StringFromValue toText,
                                                        ProcessorParameterFloat::ValueFromString fromText)
    {
        return juce::AudioParameterFloatAttributes()
            .withLabel (parameterLabel)
            .withCategory (juce::AudioProcessorParameter::genericParameter)
            .withStringFromValueFunction (std::move (toText))
            .withValueFromStringFunction (std::move (fromText));
    }
} // namespace

int ProcessorParameterFloat::getDecimalPlacesForInterval (float interval) noexcept
{
    // This test must come before the whole-number test: 0 equals its own rounding and would
    // otherwise get no decimals, although no interval means any value is allowed.
    if (approximatelyEqual (interval, 0.0f))
        return maximumDecimalPlaces;

    if (approximatelyEqual (interval, std::round (interval)))
        return 0;

    // The interval is scaled to seven decimals as an integer, then each trailing zero removed
    // takes one place away. 0.25 becomes 2500000, loses five zeros to leave 25, and 7 - 5 gives 2
    // places. Rounding absorbs float error: 0.01 is not exact as a float but still becomes 100000.
    auto n = std::abs (juce::roundToInt (static_cast<double> (interval) * 1.0e7));
    auto places = maximumDecimalPlaces;

    // A value that rounded to 0 has no digits to strip and keeps all seven places.
    while (places > 0 && n != 0 && n % 10 == 0)
    {
        n /= 10;
        --places;
    }

    return places;
}

// The default text reads the interval from the member `range`, because rangeToUse has been moved
// from by then. This relies on `range` being declared before stringFromValue in the class, since
// members are initialised in declaration order.
ProcessorParameterFloat::ProcessorParameterFloat (const juce::ParameterID& parameterID, const juce::String& parameterName,
                                                  juce::NormalisableRange<float> rangeToUse, float defaultValue,
                                                  const juce::AudioParameterFloatAttributes& attributes)
    : juce::RangedAudioParameter (parameterID, parameterName, attributes.getAudioProcessorParameterWithIDAttributes()),
      range (std::move (rangeToUse)),
      value (defaultValue),
      valueDefault (defaultValue),
      stringFromValue (attributes.getStringFromValueFunction() ? attributes.getStringFromValueFunction()
                                                               : makeDefaultText (range.interval)),
      valueFromString (attributes.getValueFromStringFunction() ? attributes.getValueFromStringFunction()
                                                               : ValueFromString ([] (const juce::String& text) { return text.getFloatValue(); }))
{
}

// Empty converters pass through the attributes still empty, and the constructor delegated to
// replaces them with the defaults.
ProcessorParameterFloat::ProcessorParameterFloat (const juce::String& parameterID, const juce::String& parameterName,
                                                  juce::NormalisableRange<float> rangeToUse, float defaultValue,
                                                  const juce::String& parameterLabel, StringFromValue toText, ValueFromString fromText)
    : ProcessorParameterFloat (juce::ParameterID { parameterID, 1 }, parameterName, std::move (rangeToUse), defaultValue,
                               makeAttributes (parameterLabel, std::move (toText), std::move (fromText)))
{
}

ProcessorParameterFloat::~ProcessorParameterFloat() = default;

juce::String ProcessorParameterFloat::getName (int maximumStringLength) const
{
    return ParameterNameShortener::shorten (name, maximumStringLength);
}

float ProcessorParameterFloat::getValue() const
{
    // The constructor stores the default as given, so snapping here also covers one that lies
    // between steps: 0.26 in a linear range of 0 to 1 with interval 0.1 reads as 0.3.
    return range.convertTo0to1 (range.snapToLegalValue (value.load()));
}

void ProcessorParameterFloat::setValue (float newValue)
{
    if (isLocked() || std::isnan (newValue)) // a NaN from a host names no value: keep the current one
        return;

    // In a linear range of 0 to 10 with interval 0.5, an incoming 0.33 maps to 3.3 and is stored
    // as 3.5.
    const auto snapped = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, newValue)));
    value.exchange (snapped);
    // The hook receives the plain snapped value, not the host's normalised one, and runs even when
    // the value is the same as before.
    valueChanged (snapped);
}

float ProcessorParameterFloat::getDefaultValue() const
{
    return range.convertTo0to1 (range.snapToLegalValue (valueDefault));
}

// The host is told of a practically stepless parameter even if the range has an interval; the
// steps are applied by snapping in setValue.
int ProcessorParameterFloat::getNumSteps() const { return std::numeric_limits<int>::max(); }
bool ProcessorParameterFloat::isAutomatable() const { return automatable; }

juce::String ProcessorParameterFloat::getText (float normalisedValue, int maximumStringLength) const
{
    return stringFromValue (range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalisedValue))),
                            maximumStringLength);
}

float ProcessorParameterFloat::getValueForText (const juce::String& text) const
{
    const auto plain = getPlainValueForText (text);
    if (! std::isfinite (plain)) // "nan", "inf" or "1e309" typed names no value: keep the current one
        return getValue();

    // Snapping also clamps, so it comes before the conversion: 150 typed for a range of 0 to 100
    // becomes 100 and returns 1.
    return range.convertTo0to1 (range.snapToLegalValue (plain));
}

float ProcessorParameterFloat::getPlainValueForText (const juce::String& text) const
{
    return valueFromString (text);
}

const juce::NormalisableRange<float>& ProcessorParameterFloat::getNormalisableRange() const { return range; }

void ProcessorParameterFloat::valueChanged (float) {}
} // namespace halvane
