// The Butterworth filters' gain on steady sines: 3 dB down at the corner, 6 dB an octave per order
// beyond it, flat well inside the pass band.

#include "ButterworthFilter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using osmira::factorycheck::ButterworthFilter;

constexpr double filterRate = 48000.0;

juce::AudioBuffer<float> steadySine (double hz, double seconds)
{
    juce::AudioBuffer<float> audio (2, (int) std::lround (seconds * filterRate));
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (channel, i, (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / filterRate)));
    return audio;
}

/** The gain in dB of the filtered sine over its second half, once the filter has settled. */
double settledGainDb (const juce::AudioBuffer<float>& original, const juce::AudioBuffer<float>& filtered)
{
    const auto half = original.getNumSamples() / 2;
    return 20.0 * std::log10 (filtered.getRMSLevel (0, half, half) / original.getRMSLevel (0, half, half));
}
} // namespace

TEST (ButterworthFilter, LowPassOfOrderEightAtTwentyHertz)
{
    struct Case
    {
        double hz, expectedDb, tolerance;
    };

    // |H|^2 = 1 / (1 + (f / 20 Hz)^16).
    for (const auto& item : { Case { 5.0, 0.0, 0.1 }, Case { 20.0, -3.01, 0.1 }, Case { 32.703, -34.2, 0.3 }, Case { 80.0, -96.3, 1.0 } })
    {
        SCOPED_TRACE (item.hz);
        const auto original = steadySine (item.hz, 8.0);
        EXPECT_NEAR (settledGainDb (original, ButterworthFilter::lowPassed (original, 20.0, filterRate, 8)), item.expectedDb, item.tolerance);
    }
}

TEST (ButterworthFilter, HighPassOfOrderFourAtOneKilohertz)
{
    for (const auto& [hz, expectedDb] : { std::pair { 4000.0, 0.0 }, std::pair { 1000.0, -3.01 }, std::pair { 500.0, -24.1 } })
    {
        SCOPED_TRACE (hz);
        const auto original = steadySine (hz, 1.0);
        EXPECT_NEAR (settledGainDb (original, ButterworthFilter::highPassed (original, 1000.0, filterRate, 4)), expectedDb, 0.1);
    }
}
