// The pitch detector on sounds whose pitch is known: a sine, a tone without its fundamental, two
// oscillators a few cents apart beating (in a long frame and in short ones), a fifth, and sounds
// without a pitch.

#include "PitchDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using osmira::factorycheck::PitchDetector;

constexpr double detectorRate = 48000.0;
constexpr double pitchTwoPi = 2.0 * juce::MathConstants<double>::pi;

/** Partials of (frequency, amplitude) in both channels, for seconds. */
juce::AudioBuffer<float> partialsAt (double seconds, std::initializer_list<std::pair<double, double>> list)
{
    juce::AudioBuffer<float> audio (2, (int) std::lround (seconds * detectorRate));
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        double value = 0.0;
        for (const auto& [hz, amplitude] : list)
            value += amplitude * std::sin (pitchTwoPi * hz * i / detectorRate + 0.7 * hz);
        for (int channel = 0; channel < 2; ++channel)
            audio.setSample (channel, i, (float) value);
    }
    return audio;
}

/** A sawtooth's harmonics from first up to 15 kHz at hz. */
juce::AudioBuffer<float> sawtoothAt (double seconds, double hz, int first = 1, double detuneCents = 0.0)
{
    juce::AudioBuffer<float> audio (2, (int) std::lround (seconds * detectorRate));
    audio.clear();
    for (const auto cents : { 0.0, detuneCents })
    {
        const auto f = hz * std::pow (2.0, cents / 1200.0);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            double value = 0.0;
            for (int k = first; k * f < 15000.0; ++k)
                value += 0.1 * std::sin (pitchTwoPi * k * f * i / detectorRate) / k;
            for (int channel = 0; channel < 2; ++channel)
                audio.addSample (channel, i, (float) value);
        }
    }
    return audio;
}
} // namespace

TEST (PitchDetector, FindsTheFrequencyOfASineWithinACent)
{
    for (const auto hz : { 65.406, 130.813, 261.626, 440.0, 1046.5 })
    {
        SCOPED_TRACE (hz);
        const auto found = PitchDetector::measure (partialsAt (1.0, { { hz, 0.3 } }), detectorRate, 0.2, 0.9);
        ASSERT_TRUE (found.has_value());
        EXPECT_NEAR (PitchDetector::toCents (*found, hz), 0.0, 1.0);
    }
}

TEST (PitchDetector, HearsThePeriodOfTheWholeWaveform)
{
    struct Case
    {
        const char* what;
        juce::AudioBuffer<float> sound;
        double expectedHz;
    };

    const Case cases[] {
        { "a sawtooth at C3", sawtoothAt (1.0, 130.813), 130.813 },
        { "C3's harmonics without the fundamental", sawtoothAt (1.0, 130.813, 2), 130.813 },
        { "two saws at C4 eight cents apart, beating", sawtoothAt (1.5, 261.626, 1, 8.0), 261.626 * std::pow (2.0, 4.0 / 1200.0) },
        { "sines at C4 and G4 repeat at C3", partialsAt (1.0, { { 261.626, 0.3 }, { 261.626 * 1.5, 0.2 } }), 261.626 / 2.0 },
        { "a sine 3.9 semitones above C3", partialsAt (1.0, { { 130.813 * std::pow (2.0, 3.9 / 12.0), 0.3 } }), 130.813 * std::pow (2.0, 3.9 / 12.0) },
    };

    for (const auto& item : cases)
    {
        SCOPED_TRACE (item.what);
        const auto found = PitchDetector::measure (item.sound, detectorRate, 0.2, item.sound.getNumSamples() / detectorRate);
        ASSERT_TRUE (found.has_value());
        EXPECT_NEAR (PitchDetector::toCents (*found, item.expectedHz), 0.0, 3.0);
    }
}

TEST (PitchDetector, SilenceAndNoiseHaveNoPitch)
{
    juce::AudioBuffer<float> silence (2, (int) detectorRate);
    silence.clear();
    EXPECT_FALSE (PitchDetector::measure (silence, detectorRate, 0.0, 1.0).has_value());

    juce::AudioBuffer<float> noise (2, (int) detectorRate);
    std::mt19937 generator (3);
    std::uniform_real_distribution<float> uniform (-0.3f, 0.3f);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (channel, i, uniform (generator));
    EXPECT_FALSE (PitchDetector::measure (noise, detectorRate, 0.0, 1.0).has_value());
}

TEST (PitchDetector, CountsCentsFromTheExpectedPitch)
{
    EXPECT_NEAR (PitchDetector::toCents (880.0, 440.0), 1200.0, 1.0e-9);
    EXPECT_NEAR (PitchDetector::toCents (440.0 * std::pow (2.0, -0.15 / 12.0), 440.0), -15.0, 1.0e-9);
}

// Short frames asked for the whole period: a frame where two beating saws cancel each other's odd
// harmonics is heard at its key, not an octave up, while clean tones keep their own pitch, an octave
// up included.
TEST (PitchDetector, AFrameAskedForTheWholePeriodHearsBeatingSawsAtTheirKey)
{
    // Two saws at C4, 9 cents apart, half a cycle apart at 0.2 s: their odd harmonics cancel there.
    const auto low = 261.626, high = low * std::pow (2.0, 9.0 / 1200.0);
    juce::AudioBuffer<float> beating (1, (int) detectorRate / 2);
    for (int i = 0; i < beating.getNumSamples(); ++i)
    {
        const auto t = i / detectorRate;
        double value = 0.0;
        for (int k = 1; k <= 8; ++k)
            value += 0.1 * (std::sin (pitchTwoPi * k * low * t) + std::sin (pitchTwoPi * k * (high * t + 0.5 - (high - low) * 0.2))) / k;
        beating.setSample (0, i, (float) value);
    }

    struct Case { const char* what; juce::AudioBuffer<float> sound; double fromSeconds, expectedHz; bool wholePeriod; };
    const Case cases[] {
        { "beating saws where their odd harmonics cancel", beating, 0.18, 2.0 * low, false },
        { "the same frame asked for the whole period", beating, 0.18, low, true },
        { "a sawtooth at C4", sawtoothAt (0.3, low), 0.1, low, true },
        { "a sine at C5", partialsAt (0.3, { { 2.0 * low, 0.3 } }), 0.1, 2.0 * low, true },
        { "C4's harmonics without the fundamental", sawtoothAt (0.3, low, 2), 0.1, low, true },
    };

    const auto frame = (int) std::lround (0.042 * detectorRate);
    for (const auto& item : cases)
    {
        SCOPED_TRACE (item.what);
        const auto* start = item.sound.getReadPointer (0) + (int) std::lround (item.fromSeconds * detectorRate);
        const auto found = PitchDetector::detectFrame (start, frame, detectorRate, 50.0, PitchDetector::highestHz, PitchDetector::threshold,
                                                       item.wholePeriod);
        ASSERT_TRUE (found.has_value());
        EXPECT_NEAR (PitchDetector::toCents (*found, item.expectedHz), 0.0, 20.0);
    }
}
