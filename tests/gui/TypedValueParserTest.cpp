/*
 * Checks typed text in two stages: a number with an optional multiplier, then text read against a
 * JUCE parameter, where the unit must match what that parameter prints and the result carries a
 * normalised value and a text.
 */
#include "HV_Shared_Lib/gui/TypedValueParser.h"

#include <gtest/gtest.h>

using halvane::gui::TypedValueParser;

TEST (TypedValueParser, PlainNumbersTakeOnlyTheMultipliersKAndM)
{
    const std::pair<const char*, double> accepted[] = {
        {"2k", 2000.0}, {" 1.5K ", 1500.0}, {"-3", -3.0}, {"0.25", 0.25}, {"2M", 2.0e6}};

    for (auto [text, value] : accepted)
    {
        const auto parsed = TypedValueParser::parseNumber (text);
        ASSERT_TRUE (parsed.has_value()) << text;
        EXPECT_DOUBLE_EQ (*parsed, value) << text;
    }

    // Either case of k multiplies by 1000, but only the capital M is a multiplier, so 5m is
    // refused.
    for (auto* refused : {"", "k", "1e3", "x5", "2 kHz", "5m", "1,5", "--1"})
        EXPECT_FALSE (TypedValueParser::parseNumber (refused).has_value()) << refused;
}

TEST (TypedValueParser, UnitsAreThoseTheParameterPrints)
{
    // A parameter whose texts are "<number> Hz": its parser reads plain numbers only.
    juce::AudioParameterFloat frequency (juce::ParameterID{"Freq", 1}, "Freq", {20.0f, 20000.0f}, 440.0f,
                                         juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                                             [] (float v, int) { return juce::String (juce::roundToInt (v)) + " Hz"; }));

    const auto khz = TypedValueParser::parse (frequency, "1.5 kHz");
    ASSERT_TRUE (khz.accepted);
    EXPECT_EQ (khz.textForParameter, "1500 Hz");
    // Mapping the normalised value back through the 20 to 20000 range gives the typed frequency,
    // within float rounding.
    EXPECT_NEAR (frequency.convertFrom0to1 (khz.normalisedValue), 1500.0f, 0.01f);

    // A number typed without a unit gets none added, while 300HZ comes back in the parameter's own
    // spelling.
    EXPECT_EQ (TypedValueParser::parse (frequency, "2k").textForParameter, "2000");
    EXPECT_EQ (TypedValueParser::parse (frequency, "300HZ").textForParameter, "300 Hz");
    EXPECT_FALSE (TypedValueParser::parse (frequency, "300 dB").accepted);
    EXPECT_FALSE (TypedValueParser::parse (frequency, "1/4").accepted);
}
