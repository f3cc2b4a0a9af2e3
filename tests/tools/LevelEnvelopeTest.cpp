// The short-term level: a sine's mean square, the time a decay takes to fall 60 dB below the loudest
// moment, and the fall over 5 ms of a cut and of decays whose slope is known.

#include "LevelEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using osmira::factorycheck::LevelEnvelope;

constexpr double envelopeRate = 48000.0;

/** A 1 kHz sine of amplitude 1, held for holdSeconds, then falling at slopeDbPerSecond (a slope of
    infinity cuts it), over totalSeconds. */
juce::AudioBuffer<float> heldThenFalling (double holdSeconds, double slopeDbPerSecond, double totalSeconds)
{
    juce::AudioBuffer<float> audio (2, (int) std::lround (totalSeconds * envelopeRate));
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const auto t = i / envelopeRate;
        const auto gain = t < holdSeconds ? 1.0 : std::isinf (slopeDbPerSecond) ? 0.0 : std::pow (10.0, -slopeDbPerSecond * (t - holdSeconds) / 20.0);
        const auto value = (float) (gain * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t));
        audio.setSample (0, i, value);
        audio.setSample (1, i, value);
    }
    return audio;
}
} // namespace

TEST (LevelEnvelope, ASineReadsItsMeanSquare)
{
    juce::AudioBuffer<float> audio (2, 48000);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, (float) (0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / envelopeRate)));
    audio.clear (1, 0, audio.getNumSamples());

    const LevelEnvelope envelope (audio, envelopeRate, 0.01, 0.005);
    // 0.1 peak in one channel of two: mean square 0.005 / 2.
    EXPECT_NEAR (envelope.getLevel (10), 10.0 * std::log10 (0.0025), 0.05);
    EXPECT_NEAR (envelope.getMaximum(), 10.0 * std::log10 (0.0025), 0.05);
    EXPECT_EQ (envelope.getNumWindows(), 1 + (48000 - 480) / 240);
    EXPECT_EQ (envelope.getLevelAt (0.05), envelope.getLevel (10));
    EXPECT_EQ (envelope.getLevelAt (5.0), envelope.getLevel (envelope.getNumWindows() - 1)) << "past the end";
}

TEST (LevelEnvelope, TheTailEndsWhenTheDecayIs60dBDown)
{
    // 100 dB a second from 1 s: 60 dB down 0.6 s later.
    const LevelEnvelope envelope (heldThenFalling (1.0, 100.0, 2.5), envelopeRate, 0.05, 0.01);
    bool ended = false;
    EXPECT_NEAR (envelope.getTimeUntilBelow (1.0, 60.0, ended), 0.6, 0.04);
    EXPECT_TRUE (ended);

    const LevelEnvelope cutShort (heldThenFalling (1.0, 100.0, 1.4), envelopeRate, 0.05, 0.01);
    cutShort.getTimeUntilBelow (1.0, 60.0, ended);
    EXPECT_FALSE (ended) << "the render stops before the sound has fallen 60 dB";
}

TEST (LevelEnvelope, TheLargestFallFollowsTheSlope)
{
    struct Case
    {
        double slopeDbPerSecond, expectedFall;
    };

    // Over 5 ms: 600 dB/s falls 3 dB, 3000 dB/s 15 dB, a cut the whole floor of 60 dB.
    for (const auto& item : { Case { 600.0, 3.0 }, Case { 3000.0, 15.0 }, Case { INFINITY, 60.0 } })
    {
        SCOPED_TRACE (item.slopeDbPerSecond);
        const LevelEnvelope envelope (heldThenFalling (0.5, item.slopeDbPerSecond, 1.0), envelopeRate, 0.005, 0.0005);
        EXPECT_NEAR (envelope.getLargestFall (0.4, 0.6, 0.005, 60.0), item.expectedFall, 0.1 * item.expectedFall + 0.2);
    }

    const LevelEnvelope held (heldThenFalling (1.0, 600.0, 1.0), envelopeRate, 0.005, 0.0005);
    EXPECT_LT (held.getLargestFall (0.0, 0.9, 0.005, 60.0), 0.1) << "a steady sine does not fall";
}
