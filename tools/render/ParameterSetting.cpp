#include "ParameterSetting.h"

#include "HV_Shared_Lib/parameters/ProcessorParameterFloat.h"
#include "HV_Shared_Lib/parameters/ProcessorParameterInt.h"
#include "parameters/ValueConverters.h"

#include <cmath>
#include <optional>

namespace
{
juce::String comparable (const juce::String& text)
{
    return text.toLowerCase().removeCharacters (" \t");
}

bool startsLikeANumber (const juce::String& text)
{
    const auto t = text.trimStart();
    return t.isNotEmpty() && (juce::CharacterFunctions::isDigit (t[0]) || t[0] == '-' || t[0] == '+' || t[0] == '.');
}

std::optional<double> plainNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.-+eE"))
        return std::nullopt;

    const auto value = trimmed.getDoubleValue();
    return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
}

/** What a number with a unit measures ("hz" for Hz and kHz, "s" for s and ms, else the unit written). */
juce::String unitFamily (const juce::String& text)
{
    const auto unit = comparable (text.trimStart().trimCharactersAtStart ("+-0123456789.eE"));
    if (unit == "hz" || unit == "khz")
        return "hz";
    if (unit == "s" || unit == "ms")
        return "s";
    return unit;
}

double quantity (const juce::String& text)
{
    return osmira::utils::scaling::leadingNumberInUnits (text, { { "hz", 1.0 }, { "khz", 1000.0 }, { "s", 1.0 }, { "ms", 0.001 } });
}

/** Half the last digit of the number a text starts with, in the text's own unit ("20.0 ms": 0.00005 s). */
double roundingOf (const juce::String& text)
{
    const auto number = text.trimStart().initialSectionContainingOnly ("+-0123456789.");
    const auto decimals = number.containsChar ('.') ? number.fromFirstOccurrenceOf (".", false, false).length() : 0;
    return 0.5 * std::pow (10.0, -decimals) * std::abs (quantity ("1" + text.trimStart().substring (number.length())));
}
} // namespace

std::optional<float> ParameterSetting::toNormalised (const juce::RangedAudioParameter& parameter, const juce::String& text,
                                                     bool normalised, juce::String& error)
{
    if (normalised)
    {
        const auto value = plainNumber (text);
        if (! value || *value < 0.0 || *value > 1.0)
        {
            error = "--set-normalised " + parameter.getParameterID() + " needs a number from 0 to 1, not \"" + text + "\"";
            return std::nullopt;
        }
        return (float) *value;
    }

    // A text the parameter shows names its value even when it reads as a number ("3" of a filter
    // revision showing "1/2" and "3"): it wins over the plain value.
    if (const auto shown = fromShownText (parameter, text))
        return shown;

    if (const auto value = plainNumber (text))
        return fromPlainNumber (parameter, *value, error);

    return fromText (parameter, text, error);
}

std::optional<float> ParameterSetting::fromPlainNumber (const juce::RangedAudioParameter& parameter, double plain, juce::String& error)
{
    const auto& range = parameter.getNormalisableRange();
    const auto tolerance = 1.0e-6 * std::max (1.0, (double) std::abs (range.end - range.start));

    if (plain < range.start - tolerance || plain > range.end + tolerance)
    {
        error = parameter.getParameterID() + ": the plain value " + juce::String (plain) + " lies outside its range "
              + describeRange (parameter) + "; a value with its unit (such as \"" + parameter.getCurrentValueAsText()
              + "\") is read as the parameter shows it";
        return std::nullopt;
    }

    return range.convertTo0to1 (juce::jlimit (range.start, range.end, (float) plain));
}

std::optional<float> ParameterSetting::fromShownText (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto value = parameter.getValueForText (text);
    if (comparable (parameter.getText (value, 1024)) == comparable (text))
        return value;

    return std::nullopt;
}

std::optional<float> ParameterSetting::fromText (const juce::RangedAudioParameter& parameter, const juce::String& text, juce::String& error)
{
    const auto value = parameter.getValueForText (text);
    const auto shown = parameter.getText (value, 1024);

    if (! startsLikeANumber (text))
    {
        error = parameter.getParameterID() + ": cannot read \"" + text + "\"; its values read like " + describeRange (parameter);
        return std::nullopt;
    }

    // A number with a unit: the parameter's own parser reads it; a result outside the range is refused.
    const auto& range = parameter.getNormalisableRange();
    auto outside = false;

    if (const auto* real = dynamic_cast<const halvane::ProcessorParameterFloat*> (&parameter))
    {
        const auto plain = real->getPlainValueForText (text);
        outside = ! (plain >= range.start && plain <= range.end);
    }
    else if (const auto* integer = dynamic_cast<const halvane::ProcessorParameterInt*> (&parameter))
    {
        const auto plain = integer->getPlainValueForText (text);
        outside = plain < range.start || plain > range.end;
    }

    // Parsers of curves that end inside their units (a cutoff's 8800 Hz) clamp: a typed quantity
    // further from the shown one than the shown number's rounding names a value the parameter lacks.
    if (! outside && ! shown.containsIgnoreCase ("inf") && unitFamily (text) == unitFamily (shown))
    {
        const auto typed = quantity (text);
        const auto reached = quantity (shown);
        outside = std::abs (typed - reached) > roundingOf (shown) + 1.0e-3 * std::abs (reached);
    }

    if (outside)
    {
        error = parameter.getParameterID() + ": \"" + text + "\" lies outside its range " + describeRange (parameter);
        return std::nullopt;
    }

    return value;
}

juce::String ParameterSetting::describeRange (const juce::RangedAudioParameter& parameter)
{
    const auto steps = parameter.getNumSteps();

    if (parameter.isDiscrete() && steps > 1 && steps <= 32)
    {
        juce::StringArray texts;
        for (int i = 0; i < steps; ++i)
            texts.add ("\"" + parameter.getText ((float) i / (float) (steps - 1), 1024) + "\"");
        return texts.joinIntoString (", ");
    }

    const auto& range = parameter.getNormalisableRange();
    return juce::String (range.start) + " to " + juce::String (range.end) + " (\"" + parameter.getText (0.0f, 1024) + "\" to \""
         + parameter.getText (1.0f, 1024) + "\")";
}
