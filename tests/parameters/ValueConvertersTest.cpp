/*
 * Pins how parameter values are written as text and how typed text is read back, for percentages,
 * decibels, times, frequencies, pan and pitch. Many cases sit in tables of function pointers, so
 * one loop can run converters that share a signature. The first two tests fix single texts and
 * single values, and a later one sends a grid of values through both directions and compares the
 * texts. Time and frequency readers convert a typed unit to their own, and they take a bare number
 * in that own unit.
 */
#include "parameters/ValueConverters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace scaling = osmira::utils::scaling;

namespace
{
using ToText = juce::String (*) (float, int);
using FromText = float (*) (const juce::String&);

struct TextCase
{
    ToText toText;
    float value;
    const char* text;
};

struct ParseCase
{
    FromText fromText;
    const char* text;
    float value;
    // A tolerance of 0 demands the exact value; it stands where the result is zero or an end of
    // the range.
    float tolerance;
};
} // namespace

TEST (ValueConverters, ValuesShowTheirTexts)
{
    // The attack texts follow 30000 ms times the eighth power of the value: 0.5^8 = 1/256 gives
    // 117 ms, and 0.25^8 gives 0.458 ms, shown with three decimals because it is below 1 ms.
    // Source mix writes 1 - value first and the value second. Oscillator level reaches 0 dB at 120
    // / 127 = 0.9448819, not at 1. Cents are the value times 100, so 0.255 rounds to 26.
    const TextCase cases[] = {
        { scaling::percentStringFromValue, 0.5f, "50.00%" },
        { scaling::percentStringFromValue, 0.123456f, "12.35%" },
        { scaling::percentStringFromValue, -1.0f, "-100.00%" },
        { scaling::percentStringFromValue, -0.00001f, "0.00%" }, // rounded to zero: no minus sign
        { scaling::plainPercentStringFromValue, 12.5f, "12.5%" },
        { scaling::roundedPercentStringFromValue, 0.505f, "51%" },
        { scaling::sourceMixStringFromValue, 0.25f, "75.00 / 25.00%" },
        { scaling::panStringFromValue, -0.5f, "-50.00% L" },
        { scaling::panStringFromValue, 0.5f, "50.00% R" },
        { scaling::panStringFromValue, 0.0f, "0.00%" },
        { scaling::gainDecibelStringFromValue, 1.0f, "0.00 dB" },
        { scaling::gainDecibelStringFromValue, 0.9999f, "0.00 dB" }, // -0.0009 dB shows no minus sign
        { scaling::gainDecibelStringFromValue, 2.0f, "+6.02 dB" },
        { scaling::gainDecibelStringFromValue, 0.0f, "-INF dB" },
        { scaling::gainDecibelStringFromValue, 0.5f, "-6.02 dB" },
        { scaling::oscLevelStringFromValue, 0.9448819f, "0.00 dB" },
        { scaling::oscLevelStringFromValue, 0.0f, "-INF dB" },
        { scaling::noiseLevelStringFromValue, 0.0f, "-INF dB" },
        { scaling::centsStringFromValue, 0.255f, "26 cents" },
        { scaling::centsStringFromValue, -0.5f, "-50 cents" },
        { scaling::hertzStringFromValue, 2.55f, "2.55 Hz" },
        { scaling::hertzStringFromValue, 10.0f, "10.00 Hz" },
        { scaling::millisecondsStringFromValue, 3.25f, "3.3 ms" },
        { scaling::decibelStringFromValue, -6.0f, "-6.00 dB" },
        { scaling::secondsStringFromValue, 0.25f, "0.25 s" },
        { scaling::secondsStringFromValue, 0.12345f, "0.123 s" },
        { scaling::attackTimeStringFromValue, 1.0f, "30000 ms" },
        { scaling::attackTimeStringFromValue, 0.5f, "117 ms" },
        { scaling::attackTimeStringFromValue, 0.25f, "0.458 ms" },
        { scaling::decayTimeStringFromValue, 1.0f, "28000 ms" },
        { scaling::detuneStringFromValue, 0.0f, "Off" },
        { scaling::detuneStringFromValue, 0.1f, "10.00%" },
        { scaling::signedStringFromValue, 2.0f, "+2" },
        { scaling::signedStringFromValue, -1.0f, "-1" },
        { scaling::signedStringFromValue, 0.0f, "0" },
        { scaling::ratioStringFromValue, 1.0f, "1:1" },
        { scaling::ratioStringFromValue, 2.0f, "2.0:1" },
        { scaling::ratioStringFromValue, 2.5f, "2.5:1" },
        { scaling::ratioStringFromValue, 10.0f, "10:1" },
        { scaling::filterFxCutoffStringFromValue, 0.0f, "16 Hz" },
        { scaling::filterFxCutoffStringFromValue, 1.0f, "20000 Hz" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.toText (c.value, 0), c.text) << c.value;
}

TEST (ValueConverters, TypedTextsGiveTheirValues)
{
    // A source mix text is read by its first number, which is the complement: 75 gives 1 - 0.75 =
    // 0.25. -6 dB is 10^(-6 / 20) = 0.501187. 117 ms is not quite 0.5, since 30000 / 256 is
    // 117.19, hence the wider tolerance. Input beyond a limit is held there, such as 250 for pan,
    // -200 dB for noise or 99999 ms for attack, but a negative attack time keeps its sign.
    const ParseCase cases[] = {
        { scaling::percentValueFromString, "50", 0.5f, 1.0e-6f },
        { scaling::percentValueFromString, "12.35%", 0.1235f, 1.0e-6f },
        { scaling::sourceMixValueFromString, "75", 0.25f, 1.0e-6f },
        { scaling::sourceMixValueFromString, "75.00 / 25.00%", 0.25f, 1.0e-6f },
        { scaling::panValueFromString, "-50% L", -0.5f, 1.0e-6f },
        { scaling::panValueFromString, "50.00% R", 0.5f, 1.0e-6f },
        { scaling::panValueFromString, "50 L", -0.5f, 1.0e-6f }, // a typed left side without its sign
        { scaling::panValueFromString, "", 0.0f, 0.0f },
        { scaling::panValueFromString, "250", 1.0f, 0.0f },
        { scaling::gainDecibelValueFromString, "-6 dB", 0.501187f, 1.0e-5f },
        { scaling::gainDecibelValueFromString, "+6.02 dB", 2.0f, 1.0e-3f },
        { scaling::gainDecibelValueFromString, "-INF dB", 0.0f, 0.0f },
        { scaling::oscLevelValueFromString, "-INF dB", 0.0f, 0.0f },
        { scaling::oscLevelValueFromString, "0 dB", 0.9448819f, 1.0e-6f },
        { scaling::noiseLevelValueFromString, "-200", 0.0f, 0.0f },
        { scaling::centsValueFromString, "-50 cents", -0.5f, 1.0e-6f },
        { scaling::hertzValueFromString, "2.55 Hz", 2.55f, 1.0e-6f },
        { scaling::floatValueFromString, "0.25 s", 0.25f, 1.0e-7f },
        { scaling::attackTimeValueFromString, "117", 0.5f, 1.0e-3f },
        { scaling::attackTimeValueFromString, "30000 ms", 1.0f, 0.0f },
        { scaling::attackTimeValueFromString, "99999", 1.0f, 0.0f },
        { scaling::attackTimeValueFromString, "-117", -0.5f, 1.0e-3f },
        { scaling::filterFxCutoffValueFromString, "20000 Hz", 1.0f, 1.0e-6f },
        { scaling::filterFxCutoffValueFromString, "5", 0.0f, 1.0e-3f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (c.fromText (c.text), c.value, c.tolerance) << c.text;
}

TEST (ValueConverters, EveryDisplayedTextReadsBackToItsValue)
{
    struct Pair
    {
        ToText toText;
        FromText fromText;
        float lowest, highest;
    };

    // The oscillator and noise level pairs stop at 0.94, just below the 0 dB point at 120 / 127 =
    // 0.9449.
    const Pair pairs[] = {
        { scaling::percentStringFromValue, scaling::percentValueFromString, -1.0f, 1.0f },
        { scaling::sourceMixStringFromValue, scaling::sourceMixValueFromString, 0.0f, 1.0f },
        { scaling::panStringFromValue, scaling::panValueFromString, -1.0f, 1.0f },
        { scaling::gainDecibelStringFromValue, scaling::gainDecibelValueFromString, 0.0f, 2.0f },
        { scaling::oscLevelStringFromValue, scaling::oscLevelValueFromString, 0.0f, 0.94f },
        { scaling::noiseLevelStringFromValue, scaling::noiseLevelValueFromString, 0.0f, 0.94f },
        { scaling::centsStringFromValue, scaling::centsValueFromString, -1.0f, 1.0f },
        { scaling::hertzStringFromValue, scaling::hertzValueFromString, 0.0f, 20.0f },
        { scaling::secondsStringFromValue, scaling::floatValueFromString, 0.0f, 2.0f },
        { scaling::attackTimeStringFromValue, scaling::attackTimeValueFromString, 0.0f, 1.0f },
        { scaling::decayTimeStringFromValue, scaling::decayTimeValueFromString, 0.0f, 1.0f },
        { scaling::glideTimeStringFromValue, scaling::glideTimeValueFromString, 0.0f, 1.0f },
        { scaling::filterFxCutoffStringFromValue, scaling::filterFxCutoffValueFromString, 0.0f, 1.0f },
    };

    // Reading a text back may move the value within the text's rounding, never to another text.
    for (const auto& pair : pairs)
    {
        // The 41 evenly spaced values include both ends, and i = 20 hits the centre, which is zero
        // for the pairs that run from -1 to 1.
        for (int i = 0; i <= 40; ++i)
        {
            const auto value = pair.lowest + (pair.highest - pair.lowest) * (float) i / 40.0f;
            const auto text = pair.toText (value, 0);
            EXPECT_EQ (pair.toText (pair.fromText (text), 0), text) << value;
        }
    }
}

TEST (ValueConverters, GlideTextsAndParse)
{
    // 5 ms lies at position 45 of the glide curve, 250 ms between 85 (197 ms) and 93 (354 ms).
    EXPECT_EQ (scaling::glideTimeStringFromValue (45.0f / 127.0f, 0), "5.00 ms");
    // 0.053 / 0.157 = 0.338 of the 8 positions, so 250 ms lies at about 87.7, or 0.69 normalised.
    const auto position250 = (85.0f + 8.0f * (0.25f - 0.197f) / (0.354f - 0.197f)) / 127.0f;
    EXPECT_EQ (scaling::glideTimeStringFromValue (position250, 0), "250 ms");
    EXPECT_NEAR (scaling::glideTimeValueFromString ("250 ms"), position250, 2.0e-3f);
    // 9 s is past the curve's top of 5 s, which is first reached at position 120, so the reader
    // returns that position rather than 1.
    EXPECT_NEAR (scaling::glideTimeValueFromString ("9000"), 120.0f / 127.0f, 1.0e-3f);
    EXPECT_EQ (scaling::glideTimeValueFromString ("-5"), 0.0f);
}

TEST (ValueConverters, SemitoneTextsAndParse)
{
    EXPECT_EQ (scaling::semitoneStringFromValue (7), "+7");
    // The text is limited at -24, so -30 shows the limit and not the value passed in.
    EXPECT_EQ (scaling::semitoneStringFromValue (-30), "-24");
    EXPECT_EQ (scaling::semitoneStringFromValue (0), "0");

    // Reading starts at the front, after spaces: 12abc gives 12, but a12 gives 0. Halves go to the
    // even neighbour, 2.5 to 2 and 3.5 to 4.
    const std::pair<const char*, int> cases[] = { { "+7 st", 7 }, { "12abc", 12 }, { "a12", 0 }, { "2.5", 2 }, { "3.5", 4 }, { "  -5 ", -5 }, { "", 0 } };
    for (const auto& [text, value] : cases)
        EXPECT_EQ (scaling::semitoneValueFromString (text), value) << text;
}

TEST (ValueConverters, FormatsAreLocaleFreeAndShort)
{
    EXPECT_EQ (scaling::formatDefault (0.123f), "0.123");
    EXPECT_EQ (scaling::formatDefault (250.0), "250");
    // Six significant digits are kept, so 1234567 needs an exponent and loses its last digit.
    EXPECT_EQ (scaling::formatDefault (1234567.0), "1.23457e+06");
    EXPECT_EQ (scaling::roundToFourDecimals (0.12345f), 0.1235f);
}

TEST (ValueConverters, NumbersReadWithOrWithoutTheirUnits)
{
    struct Case
    {
        FromText fromText;
        const char* text;
        float value;
    };

    // The result is in the reader's own unit: 1 s is 1000 for the millisecond reader, and 120 ms
    // is 0.12 for the seconds reader. The last two rows compare two spellings of one time, because
    // their results are curve positions and not times.
    const Case cases[] = {
        { scaling::hertzValueFromString, "1 kHz", 1000.0f },
        { scaling::hertzValueFromString, "2.5khz", 2500.0f },
        { scaling::hertzValueFromString, "440", 440.0f },
        { scaling::hertzValueFromString, "1e3 Hz", 1000.0f },
        { scaling::millisecondsValueFromString, "1 s", 1000.0f },
        { scaling::millisecondsValueFromString, "20 ms", 20.0f },
        { scaling::secondsValueFromString, "120 ms", 0.12f },
        { scaling::secondsValueFromString, "0.5", 0.5f },
        { scaling::attackTimeValueFromString, "0.5 s", scaling::attackTimeValueFromString ("500") },
        { scaling::glideTimeValueFromString, "0.25 s", scaling::glideTimeValueFromString ("250 ms") },
    };

    // The tolerance is relative above 1 and absolute below: 2500 Hz may be off by 0.25, but 0.12 s
    // only by 0.0001.
    for (const auto& c : cases)
        EXPECT_NEAR (c.fromText (c.text), c.value, 1.0e-4f * std::max (1.0f, std::abs (c.value))) << c.text;
}

// The display changes from three decimals to whole milliseconds at 1 ms. A typed 1 goes through an
// eighth root and back, (1 / 30000)^(1/8) = 0.2756, and float rounding may leave it just below the
// boundary. The expected text is the input up to its first space with the unit added, so 1 and 1
// ms expect the same.
TEST (ValueConverters, ATypedTimeShowsAsTypedAtTheMillisecondBoundary)
{
    // 1 ms typed lands a hair either side of 1 ms; it must show "1 ms", not "1.000 ms".
    for (const auto* text : { "1", "1 ms", "117", "0.458" })
        EXPECT_EQ (scaling::attackTimeStringFromValue (scaling::attackTimeValueFromString (text), 0),
                   juce::String (text).upToFirstOccurrenceOf (" ", false, false) + " ms") << text;

    // Glide times read back through the curve they are shown on.
    for (const auto* text : { "5.00 ms", "250 ms", "1000 ms", "4000 ms" })
        EXPECT_EQ (scaling::glideTimeStringFromValue (scaling::glideTimeValueFromString (text), 0), text);
}

TEST (ValueConverters, PositionOnCurveFindsWhereAnIncreasingCurveReachesATarget)
{
    const auto square = [] (float v) { return v * v; };
    // The search covers 0 to 1: 0.5 * 0.5 reaches 0.25, and a target below or above the whole
    // curve gives the nearer end.
    EXPECT_NEAR (scaling::positionOnCurve (square, 0.25f), 0.5f, 1.0e-6f);
    EXPECT_EQ (scaling::positionOnCurve (square, -1.0f), 0.0f);
    EXPECT_EQ (scaling::positionOnCurve (square, 2.0f), 1.0f);
}
