#include "parameters/ValueConverters.h"

#include "HV_Shared_Lib/utils/ApproximatelyEqual.h"
#include "parameters/ScalingCurves.h"
#include "utils/FastMath.h"
#include "utils/ScalingHelpers.h"

#include <cmath>
#include <sstream>

namespace osmira::utils::scaling
{
namespace
{
    constexpr float decibelsPerNeper = 8.685889638065035f;   // 20 / ln 10
    constexpr float nepersPerDecibel = 0.115129255f;         // ln 10 / 20
    constexpr float oscLevelScale = 1.0583333f;              // the mixer's top level, 0 dB at 1 / 1.0583333
    constexpr float oscLevelInverse = 0.9448819f;
    constexpr float minusInfinityDecibels = -100.0f;
    constexpr float attackSeconds = 30.0f;
    constexpr float decaySeconds = 28.0f;
    constexpr float envelopePower = 8.0f;

    float clamp01 (float v) noexcept { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

    /** value with a fixed number of decimals, rounded half away from zero (3.25 -> "3.3"). */
    juce::String withDecimals (double value, int decimals)
    {
        const auto scale = std::pow (10.0, decimals);
        const auto scaled = value * scale;
        const auto rounded = std::abs (scaled) < 1.0e15 ? std::round (scaled) / scale : value;
        return juce::String (rounded + 0.0, decimals); // + 0: a value rounded to zero shows no minus sign
    }

    /** Decibels typed by a user or shown by the gain text: "-INF" reads as minus infinity. */
    double decibelsFromText (const juce::String& text)
    {
        if (text.containsIgnoreCase ("inf"))
            return text.trimStart().startsWithChar ('+') ? HUGE_VAL : -HUGE_VAL;

        return leadingNumber (text);
    }
} // namespace

juce::String formatDefault (double value)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << value;
    return stream.str();
}

double leadingNumber (const juce::String& text)
{
    return text.getDoubleValue();
}

double leadingNumberInUnits (const juce::String& text, std::initializer_list<Unit> units)
{
    // The unit is what follows the number: sign, digits, one point and an exponent are skipped.
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;
    if (*p == '-' || *p == '+')
        ++p;
    while (p.isDigit() || *p == '.')
        ++p;
    if (*p == 'e' || *p == 'E')
    {
        auto exponent = p + 1;
        if (*exponent == '-' || *exponent == '+')
            ++exponent;
        if (exponent.isDigit())
        {
            p = exponent;
            while (p.isDigit())
                ++p;
        }
    }

    const auto unit = juce::String (p).toLowerCase().removeCharacters (" \t");
    auto factor = 1.0;
    for (const auto& candidate : units)
        if (unit == candidate.name)
            factor = candidate.factor;

    return leadingNumber (text) * factor;
}

double hertzFromText (const juce::String& text) { return leadingNumberInUnits (text, { { "hz", 1.0 }, { "khz", 1000.0 } }); }
double millisecondsFromText (const juce::String& text) { return leadingNumberInUnits (text, { { "ms", 1.0 }, { "s", 1000.0 } }); }
double secondsFromText (const juce::String& text) { return leadingNumberInUnits (text, { { "s", 1.0 }, { "ms", 0.001 } }); }

float positionOnCurve (const std::function<float (float)>& curve, float target)
{
    if (! (target > curve (0.0f)))
        return 0.0f;
    if (target > curve (1.0f))
        return 1.0f;

    auto low = 0.0f;
    auto high = 1.0f;
    for (int i = 0; i < 40; ++i)
    {
        const auto middle = 0.5f * (low + high);
        if (curve (middle) < target)
            low = middle;
        else
            high = middle;
    }

    // The position whose value is nearer the target, so a shown number lands mid-way in its rounding.
    return std::abs (curve (low) - target) < std::abs (curve (high) - target) ? low : high;
}

float roundToFourDecimals (float v) noexcept
{
    return std::round (v * 10000.0f) / 10000.0f;
}

juce::String percentStringFromValue (float value, int)
{
    return withDecimals (roundToFourDecimals (value) * 100.0f, 2) + "%";
}

float percentValueFromString (const juce::String& text)
{
    return static_cast<float> (leadingNumber (text) / 100.0);
}

juce::String plainPercentStringFromValue (float value, int)
{
    return formatDefault (value) + "%";
}

juce::String roundedPercentStringFromValue (float value, int)
{
    return juce::String (static_cast<int> (std::round (value * 100.0f))) + "%";
}

juce::String sourceMixStringFromValue (float value, int)
{
    const auto v = roundToFourDecimals (value);
    return withDecimals ((1.0f - v) * 100.0f, 2) + " / " + withDecimals (v * 100.0f, 2) + "%";
}

float sourceMixValueFromString (const juce::String& text)
{
    const auto first = text.contains (" / ") ? text.upToFirstOccurrenceOf (" / ", false, false) : text;
    return 1.0f - static_cast<float> (leadingNumber (first) / 100.0);
}

juce::String panStringFromValue (float value, int)
{
    const auto v = roundToFourDecimals (value);
    auto text = withDecimals (v * 100.0f, 2) + "%";

    if (halvane::approximatelyEqual (v, 0.0f))
        return text;

    return text + (v < 0.0f ? " L" : " R");
}

float panValueFromString (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return 0.0f;

    const auto magnitude = clamp01 (static_cast<float> (leadingNumber (trimmed.removeCharacters ("%+-")) / 100.0));

    // "-50.00% L" is what the left side displays; "50 L" typed without a sign means left as well.
    const auto left = trimmed.startsWithChar ('-') || trimmed.endsWithIgnoreCase ("L");
    return left ? -magnitude : magnitude;
}

juce::String gainDecibelStringFromValue (float gain, int)
{
    // Decided on the shown hundredths: a gain a hair below 1 shows "0.00 dB", not "-0.00 dB", and
    // nothing shows "-100.00 dB", which would read back as minus infinity.
    const auto decibels = std::round (std::log (gain) * decibelsPerNeper * 100.0f) / 100.0f + 0.0f; // + 0: no -0
    auto text = juce::Decibels::toString (decibels, 2, minusInfinityDecibels);

    if (halvane::approximatelyEqual (decibels, 0.0f))
        text = text.removeCharacters ("+");

    return text;
}

float gainDecibelValueFromString (const juce::String& text)
{
    const auto decibels = decibelsFromText (text.removeCharacters ("dB"));
    return decibels <= minusInfinityDecibels ? 0.0f : std::exp (static_cast<float> (decibels) * nepersPerDecibel);
}

juce::String oscLevelStringFromValue (float value, int maximumLength)
{
    return gainDecibelStringFromValue (clamp01 (value * oscLevelScale), maximumLength);
}

float oscLevelValueFromString (const juce::String& text)
{
    const auto decibels = decibelsFromText (text);
    return decibels > minusInfinityDecibels ? static_cast<float> (std::pow (10.0, 0.05 * decibels)) * oscLevelInverse : 0.0f;
}

juce::String noiseLevelStringFromValue (float value, int maximumLength)
{
    const auto level = clamp01 (value * oscLevelScale);
    return gainDecibelStringFromValue (level * level, maximumLength);
}

float noiseLevelValueFromString (const juce::String& text)
{
    const auto decibels = decibelsFromText (text);
    return decibels > minusInfinityDecibels ? static_cast<float> (std::sqrt (std::pow (10.0, 0.05 * decibels))) * oscLevelInverse : 0.0f;
}

juce::String centsStringFromValue (float value, int)
{
    return juce::String (static_cast<int> (std::round (value * 100.0f))) + " cents";
}

float centsValueFromString (const juce::String& text)
{
    return static_cast<float> (leadingNumber (text.removeCharacters (" cents")) / 100.0);
}

juce::String hertzStringFromValue (float value, int)
{
    return withDecimals (std::round (value * 100.0f) / 100.0f, 2) + " Hz";
}

float hertzValueFromString (const juce::String& text)
{
    return static_cast<float> (hertzFromText (text));
}

juce::String millisecondsStringFromValue (float value, int)
{
    return withDecimals (value, 1) + " ms";
}

juce::String decibelStringFromValue (float value, int)
{
    return withDecimals (value, 2) + " dB";
}

juce::String secondsStringFromValue (float value, int)
{
    return formatDefault (std::round (value * 1000.0f) / 1000.0f) + " s";
}

float floatValueFromString (const juce::String& text)
{
    return static_cast<float> (leadingNumber (text));
}

float secondsValueFromString (const juce::String& text)
{
    return static_cast<float> (secondsFromText (text));
}

float millisecondsValueFromString (const juce::String& text)
{
    return static_cast<float> (millisecondsFromText (text));
}

juce::String envelopeTimeStringFromValue (float value, float maximumSeconds, float power)
{
    const auto ms = std::pow (value, power) * maximumSeconds * 1000.0f;
    const auto thousandths = std::round (ms * 1000.0f) / 1000.0f;

    // Chosen on the rounded time, so a time a hair below 1 ms shows as "1 ms", the text it reads from.
    if (thousandths < 1.0f)
        return withDecimals (thousandths, 3) + " ms";

    return formatDefault (std::round (ms)) + " ms";
}

float envelopeTimeValueFromString (const juce::String& text, float maximumSeconds, float inversePower)
{
    const auto t = static_cast<float> (millisecondsFromText (text));
    const auto r = clamp01 (std::pow (std::abs (t) / (maximumSeconds * 1000.0f), inversePower));
    return t < 0.0f ? -r : r;
}

juce::String attackTimeStringFromValue (float value, int)
{
    return envelopeTimeStringFromValue (value, attackSeconds, envelopePower);
}

float attackTimeValueFromString (const juce::String& text)
{
    return envelopeTimeValueFromString (text, attackSeconds, 1.0f / envelopePower);
}

juce::String decayTimeStringFromValue (float value, int)
{
    return envelopeTimeStringFromValue (value, decaySeconds, envelopePower);
}

float decayTimeValueFromString (const juce::String& text)
{
    return envelopeTimeValueFromString (text, decaySeconds, 1.0f / envelopePower);
}

juce::String detuneStringFromValue (float value, int maximumLength)
{
    return value == 0.0f ? juce::String ("Off") : percentStringFromValue (value, maximumLength);
}

juce::String signedStringFromValue (float value, int)
{
    return (value > 0.0f ? "+" : "") + formatDefault (value);
}

juce::String ratioStringFromValue (float value, int)
{
    if (value < 10.0f && ! halvane::approximatelyEqual (value, 1.0f))
        return withDecimals (value, 1) + ":1";

    return juce::String (juce::roundToInt (value)) + ":1";
}

juce::String glideTimeStringFromValue (float value, int)
{
    // The exact curve (the engine's sampled table differs by less than half a table step), so that a
    // typed time reads back to the text it was typed as.
    const auto position = (value > 0.0f ? juce::jmin (value, 1.0f) : 0.0f) * 127.0f;
    const auto ms = glideTimeTable.interpolate (position) * 1000.0f;

    if (ms < 10.0f)
        return withDecimals (ms, 2) + " ms";

    return formatDefault (std::round (ms)) + " ms";
}

float glideTimeValueFromString (const juce::String& text)
{
    // Through the curve the text shows: the inverse table misses the shown millisecond near its breakpoints.
    const auto seconds = juce::jlimit (0.0f, maximumGlideSeconds, static_cast<float> (millisecondsFromText (text) * 0.001));
    return positionOnCurve ([] (float v) { return glideTimeTable.interpolate (v * 127.0f); }, seconds);
}

float filterFxCutoffHz (float value) noexcept
{
    return 16.0f * fastPow (1250.0f, std::pow (clamp01 (value), 0.5625645f));
}

juce::String filterFxCutoffStringFromValue (float value, int)
{
    return juce::String (juce::roundToInt (filterFxCutoffHz (value))) + " Hz";
}

float filterFxCutoffValueFromString (const juce::String& text)
{
    // Bisection on the displayed curve (monotonic up to the fast power's last digit), so the text of a
    // value typed back gives that value again; an approximate closed-form inverse misses by a hertz.
    const auto hz = juce::jlimit (16.0f, 20000.0f, static_cast<float> (hertzFromText (text)));
    return positionOnCurve (filterFxCutoffHz, hz);
}

juce::String semitoneStringFromValue (int semitones)
{
    const auto n = juce::jlimit (-24, 24, semitones);
    return (n > 0 ? "+" : "") + juce::String (n);
}

int semitoneValueFromString (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return 0;

    auto number = trimmed.initialSectionContainingOnly ("+-0123456789.");
    if (number.isEmpty())
        number = trimmed;

    return juce::roundToInt (leadingNumber (number));
}
} // namespace osmira::utils::scaling
