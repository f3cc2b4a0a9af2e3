/*
 * Keeps an on/off state as an atomic 0 or 1 and translates it to and from the host's normalised
 * numbers and display texts. One half is the dividing point throughout: setValue snaps there, and
 * getText and get() compare against it, so the stored state and its text agree. Text input is
 * compared with the parameter's own two display texts before the parser is asked.
 */
#include "HV_Shared_Lib/parameters/ProcessorParameterBool.h"

#include "HV_Shared_Lib/parameters/ParameterNameShortener.h"

namespace halvane
{
namespace
{
    juce::AudioProcessorParameterWithIDAttributes makeAttributes (const juce::String& parameterLabel)
    {
        return juce::AudioProcessorParameterWithIDAttributes()
            .withLabel (parameterLabel)
            .withCategory (juce::AudioProcessorParameter::genericParameter)
            .withMeta (false)
            .withAutomatable (true)
            .withInverted (false);
    }
} // namespace

// An empty std::function tests false and is replaced here, so the text methods can call both
// converters without checking them.
ProcessorParameterBool::ProcessorParameterBool (const juce::String& parameterID, const juce::String& parameterName, bool defaultValue,
                                                const juce::String& parameterLabel, StringFromBool toText, BoolFromString fromText)
    : juce::RangedAudioParameter (juce::ParameterID { parameterID, 1 }, parameterName, makeAttributes (parameterLabel)),
      value (defaultValue ? 1.0f : 0.0f),
      valueDefault (defaultValue ? 1.0f : 0.0f),
      stringFromBool (toText ? std::move (toText) : StringFromBool (&ProcessorParameterBool::defaultText)),
      boolFromString (fromText ? std::move (fromText) : makeDefaultParser())
{
}

ProcessorParameterBool::~ProcessorParameterBool() = default;

juce::String ProcessorParameterBool::defaultText (bool state, int)
{
    return state ? TRANS ("On") : TRANS ("Off");
}

ProcessorParameterBool::BoolFromString ProcessorParameterBool::makeDefaultParser()
{
    // Translated once, when the parameter is built.
    const juce::StringArray onTexts { TRANS ("on"), TRANS ("yes"), TRANS ("true") };
    const juce::StringArray offTexts { TRANS ("off"), TRANS ("no"), TRANS ("false") };

    // The lists are captured by copy, so the parser does not depend on this function's locals
    // after it returns.
    return [onTexts, offTexts] (const juce::String& text)
    {
        const auto lower = text.toLowerCase();

        if (onTexts.contains (lower))
            return true;

        if (offTexts.contains (lower))
            return false;

        // Text in neither list is read as an integer: "2" means on, while "0" and text without a
        // leading number mean off.
        return text.getIntValue() != 0;
    };
}

juce::String ProcessorParameterBool::getName (int maximumStringLength) const
{
    return ParameterNameShortener::shorten (name, maximumStringLength);
}

// The range is 0 to 1, so the stored value is already the normalised one and needs no conversion.
float ProcessorParameterBool::getValue() const
{
    return value.load();
}

void ProcessorParameterBool::setValue (float newValue)
{
    if (isLocked() || std::isnan (newValue)) // a NaN from a host names no state: keep the current one
        return;

    // With a start of 0 and an interval of 1, 0.49 snaps to 0 and 0.5 snaps to 1.
    const auto snapped = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, newValue)));
    value.exchange (snapped);
    // The store comes first, so an override that calls get() sees the new state. The call is made
    // even when the state is the same as before.
    valueChanged (snapped >= 0.5f);
}

float ProcessorParameterBool::getDefaultValue() const { return valueDefault; }
int ProcessorParameterBool::getNumSteps() const { return 2; }
bool ProcessorParameterBool::isDiscrete() const { return true; }
// This answer sends AsyncAudioParameterListener::storeValue down its one-half branch, which agrees
// with the snapping in setValue.
bool ProcessorParameterBool::isBoolean() const { return true; }

juce::String ProcessorParameterBool::getText (float normalisedValue, int maximumStringLength) const
{
    return stringFromBool (normalisedValue >= 0.5f, maximumStringLength);
}

float ProcessorParameterBool::getValueForText (const juce::String& text) const
{
    // The two texts the parameter shows name their states, whatever parser it was given.
    const auto key = text.trim();
    // This lets custom texts be typed back without a custom parser: if the on text is "Legato",
    // typing "legato" gives 1, where the default parser would give 0. When both states show the
    // same text, on wins because it is tested first.
    if (key.equalsIgnoreCase (stringFromBool (true, 1024).trim()))
        return 1.0f;
    if (key.equalsIgnoreCase (stringFromBool (false, 1024).trim()))
        return 0.0f;

    // The parser receives the trimmed text, so it need not deal with outer spaces.
    return boolFromString (key) ? 1.0f : 0.0f;
}

const juce::NormalisableRange<float>& ProcessorParameterBool::getNormalisableRange() const { return range; }

void ProcessorParameterBool::valueChanged (bool) {}
} // namespace halvane
