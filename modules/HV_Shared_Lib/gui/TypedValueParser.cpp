/*
 * Reads typed text by first learning from the parameter which units it prints, then building a
 * candidate string in that same form for its own parser. parse sorts the text into note value,
 * word or number with suffix, and each branch either sets the candidate or refuses. parseNumber
 * shares the number and multiplier helpers but needs no parameter.
 */
#include "HV_Shared_Lib/gui/TypedValueParser.h"

#include <cmath>

namespace halvane::gui
{
namespace
{
/** Normalised points at which the parameter's texts are sampled to learn its units. */
constexpr float samplePoints[] = {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f};

bool isNoteValue (const juce::String& text)
{
    // Digits, '/', digits, then at most a dotted or triplet mark.
    const auto slash = text.indexOfChar ('/');

    // Covers both a missing slash (-1) and an empty numerator (0).
    if (slash <= 0)
        return false;

    const auto numerator = text.substring (0, slash);
    auto rest = text.substring (slash + 1);
    const auto denominatorLength = rest.initialSectionContainingOnly ("0123456789").length();

    if (!numerator.containsOnly ("0123456789") || denominatorLength == 0)
        return false;

    const auto mark = rest.substring (denominatorLength).trim();
    return mark.isEmpty() || (mark.length() == 1 && juce::String ("dDtT").containsChar (mark[0]));
}
} // namespace

// Reads an optional sign, digits and a fraction, but no exponent: "-12 dB" gives -12 with length
// 3, and "1e3" gives 1 with "e3" left over as a suffix. ".5" counts as a number, a lone "-" does
// not. Only ASCII is consumed, so the byte distance is also the character count.
TypedValueParser::LeadingNumber TypedValueParser::readLeadingNumber (const juce::String& text)
{
    auto* start = text.toRawUTF8();
    auto* p = start;

    if (*p == '+' || *p == '-')
        ++p;

    const auto* digitsStart = p;
    while (*p >= '0' && *p <= '9')
        ++p;

    auto numDigits = (int) (p - digitsStart);

    if (*p == '.')
    {
        ++p;
        const auto* fractionStart = p;
        while (*p >= '0' && *p <= '9')
            ++p;
        numDigits += (int) (p - fractionStart);
    }

    if (numDigits == 0)
        return {};

    const auto length = (int) (p - start);
    return {text.substring (0, length).getDoubleValue(), length};
}

juce::String TypedValueParser::formatNumber (double value)
{
    // Near-whole values are printed without decimals; the 1.0e15 limit keeps the cast within the
    // 64-bit range.
    if (std::abs (value - std::round (value)) < 1.0e-9 && std::abs (value) < 1.0e15)
        return juce::String ((juce::int64) std::round (value));

    auto text = juce::String (value, 9);

    // Stops at the decimal point, so zeros of the whole part survive: 0.25 becomes "0.250000000"
    // and then "0.25".
    while (text.endsWithChar ('0'))
        text = text.dropLastCharacters (1);

    return text.endsWithChar ('.') ? text.dropLastCharacters (1) : text;
}

// Case matters for M: a lower-case m is no multiplier, so "250 ms" goes on to be matched as a
// unit.
std::optional<double> TypedValueParser::multiplierOf (juce::juce_wchar prefix)
{
    if (prefix == 'k' || prefix == 'K')
        return 1.0e3;

    if (prefix == 'M')
        return 1.0e6;

    return std::nullopt;
}

juce::StringArray TypedValueParser::getUnitsOf (const juce::RangedAudioParameter& parameter, bool& showsNoteValues)
{
    juce::StringArray units; // each as the parameter prints it after its number, spacing included
    showsNoteValues = false;

    auto addUnitOf = [&] (const juce::String& text)
    {
        const auto trimmed = text.trim();

        if (isNoteValue (trimmed))
        {
            showsNoteValues = true;
            return;
        }

        const auto number = readLeadingNumber (trimmed);

        if (number.length == 0)
            return;

        const auto unit = trimmed.substring (number.length);

        // Leftovers containing digits are not units: "3 of 8" would leave " of 8".
        if (unit.trim().isNotEmpty() && !unit.containsAnyOf ("0123456789"))
            units.addIfNotAlreadyThere (unit);
    };

    for (auto point : samplePoints)
        addUnitOf (parameter.getText (point, 0));

    // The default and current values may print a unit that the fixed sample points miss.
    addUnitOf (parameter.getText (parameter.getDefaultValue(), 0));
    addUnitOf (parameter.getText (parameter.getValue(), 0));

    // Added last, so findUnit meets a printed form with its own spacing before this one.
    if (const auto label = parameter.getLabel().trim(); label.isNotEmpty())
        units.addIfNotAlreadyThere (" " + label);

    return units;
}

TypedValueParser::Result TypedValueParser::parse (const juce::RangedAudioParameter& parameter, const juce::String& typed)
{
    const auto text = typed.trim();

    if (text.isEmpty())
        return {};

    bool showsNoteValues = false;
    const auto units = getUnitsOf (parameter, showsNoteValues);

    auto findUnit = [&units] (const juce::String& unit) -> const juce::String*
    {
        for (auto& known : units)
            if (known.trim().equalsIgnoreCase (unit))
                return &known;

        return nullptr;
    };

    juce::String candidate;
    const auto number = readLeadingNumber (text);

    // Has to be tested before the number branches, because "1/4" also starts with a number and
    // would be refused for its suffix "/4".
    if (isNoteValue (text))
    {
        if (!showsNoteValues)
            return {};

        candidate = text;
    }
    else if (number.length == 0)
    {
        // Words (choices, note names) only when the parameter reads them back to the same text.
        const auto value = parameter.getValueForText (text);

        if (!parameter.getText (value, 0).trim().equalsIgnoreCase (text))
            return {};

        candidate = text;
    }
    else
    {
        const auto suffix = text.substring (number.length).trim();

        if (suffix.isEmpty())
        {
            candidate = formatNumber (number.value);
        }
        else if (const auto multiplier = multiplierOf (suffix[0]);
                 multiplier.has_value() && (suffix.length() == 1 || findUnit (suffix.substring (1).trim()) != nullptr))
        {
            // The prefix is tried before the whole suffix. Where the parameter prints " Hz", "1.5
            // kHz" becomes "1500 Hz"; where it prints only " kHz", "Hz" is not found and the next
            // branch keeps "1.5 kHz".
            const auto* unit = suffix.length() == 1 ? nullptr : findUnit (suffix.substring (1).trim());
            candidate = formatNumber (number.value * *multiplier) + (unit != nullptr ? *unit : juce::String());
        }
        else if (const auto* unit = findUnit (suffix))
        {
            candidate = formatNumber (number.value) + *unit;
        }
        else
        {
            return {};
        }
    }

    const auto normalised = parameter.getValueForText (candidate);

    // Clamping would not remove a NaN, so it is refused first. A finite result outside 0 to 1 is
    // accepted and limited.
    if (!std::isfinite (normalised))
        return {};

    return {true, juce::jlimit (0.0f, 1.0f, normalised), candidate};
}

std::optional<double> TypedValueParser::parseNumber (const juce::String& typed)
{
    const auto text = typed.trim();
    const auto number = readLeadingNumber (text);

    if (number.length == 0)
        return std::nullopt;

    const auto suffix = text.substring (number.length).trim();

    if (suffix.isEmpty())
        return number.value;

    // No unit may follow here: "2k" gives 2000, but "2 kHz" gives nothing.
    if (const auto multiplier = multiplierOf (suffix[0]); multiplier.has_value() && suffix.length() == 1)
        return number.value * *multiplier;

    return std::nullopt;
}
} // namespace halvane::gui
