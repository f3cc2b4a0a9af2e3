// The spectrum meter's share of power below a frequency and its centroid, on signals whose answers
// follow from their power: a sine of amplitude A holds A^2 / 2, a constant c holds c^2.

#include "SpectrumMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using osmira::factorycheck::SpectrumMeter;

constexpr double spectrumRate = 48000.0;

/** A constant plus sines of (frequency, amplitude), in both channels. */
juce::AudioBuffer<float> withPartials (double seconds, double constant, std::initializer_list<std::pair<double, double>> partials)
{
    // Seconds are rounded to whole samples, so 4.0 gives 192000 samples and 0.1 gives 4800.
    juce::AudioBuffer<float> audio (2, (int) std::lround (seconds * spectrumRate));
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        auto value = constant;
        for (const auto& [hz, amplitude] : partials)
            value += amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / spectrumRate + 0.3);
        audio.setSample (0, i, (float) value);
        audio.setSample (1, i, (float) value);
    }
    return audio;
}
} // namespace

TEST (SpectrumMeter, SharesPowerBelowAFrequencyAsTheSignalHoldsIt)
{
    struct Case
    {
        const char* what;
        double constant;
        // An initializer_list only refers to its elements. The arrays behind these lists live as
        // long as cases, so a Case copied out of this test would be left pointing at dead values.
        std::initializer_list<std::pair<double, double>> partials;
        double expected;
    };

    // Two sines of amplitude 0.5 hold 0.125 each, so the one at 10 Hz is half the total. In the
    // second case the constant holds 0.1^2 = 0.01 and the sine (0.1 * sqrt 2)^2 / 2 = 0.01, so 0.5
    // comes out only if the constant counts as power below 20 Hz.
    const Case cases[] {
        { "10 Hz and 100 Hz at equal amplitude", 0.0, { { 10.0, 0.5 }, { 100.0, 0.5 } }, 0.5 },
        { "a constant of 0.1 beside a sine of power 0.01", 0.1, { { 100.0, 0.1 * std::sqrt (2.0) } }, 0.5 },
        { "C1 alone (32.7 Hz)", 0.0, { { 32.703, 0.5 } }, 0.0 },
        { "15 Hz alone", 0.0, { { 15.0, 0.5 } }, 1.0 },
    };

    for (const auto& item : cases)
    {
        SCOPED_TRACE (item.what);
        EXPECT_NEAR (SpectrumMeter (withPartials (4.0, item.constant, item.partials), spectrumRate).getShareBelow (20.0), item.expected, 0.01);
    }
}

TEST (SpectrumMeter, TheCentroidIsThePowerWeightedMeanFrequency)
{
    EXPECT_NEAR (SpectrumMeter (withPartials (2.0, 0.0, { { 1000.0, 0.5 } }), spectrumRate).getCentroid(), 1000.0, 3.0);
    EXPECT_NEAR (SpectrumMeter (withPartials (2.0, 0.0, { { 500.0, 0.5 }, { 1500.0, 0.5 } }), spectrumRate).getCentroid(), 1000.0, 5.0);
    // Half the amplitude is a quarter of the power, which pulls the mean towards 500 Hz: (125 +
    // 125) / 0.3125 = 800. The division by 2 in A^2 / 2 cancels, so plain squares are enough.
    EXPECT_NEAR (SpectrumMeter (withPartials (2.0, 0.0, { { 500.0, 0.5 }, { 2000.0, 0.25 } }), spectrumRate).getCentroid(),
                 (500.0 * 0.25 + 2000.0 * 0.0625) / (0.25 + 0.0625), 5.0);
    EXPECT_NEAR (SpectrumMeter (withPartials (0.1, 0.0, { { 1000.0, 0.5 } }), spectrumRate).getCentroid(), 1000.0, 10.0) << "shorter than a frame";

    // White noise spreads its power evenly up to half the spectrumRate.
    juce::AudioBuffer<float> noise (2, (int) spectrumRate * 2);
    // The fixed seed repeats the same generator sequence on every run, which keeps the tolerance
    // below from failing at random.
    std::mt19937 generator (7);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (channel, i, uniform (generator));
    // An even spread from 0 to 24000 Hz has its mean at 12000 Hz, a quarter of the rate.
    EXPECT_NEAR (SpectrumMeter (noise, spectrumRate).getCentroid(), spectrumRate / 4.0, 200.0);
}

TEST (SpectrumMeter, SilenceHasNoShareAndNoCentroid)
{
    juce::AudioBuffer<float> silence (2, 30000);
    // The AudioBuffer constructor leaves its samples uninitialised, so silence has to be written.
    silence.clear();
    const SpectrumMeter spectrum (silence, spectrumRate);
    // With no power at all, a plain ratio would be 0 / 0. NaN equals nothing, so these exact
    // comparisons also rule it out.
    EXPECT_EQ (spectrum.getShareBelow (20.0), 0.0);
    EXPECT_EQ (spectrum.getCentroid(), 0.0);
}
