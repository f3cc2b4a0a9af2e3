// The loudness meter against ITU-R BS.1770-4 and the EBU's test signals (Tech 3341): its filter is the
// standard's, a calibrated sine reads what the standard says, and the gates drop what they should.

#include "LoudnessMeter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using osmira::factorycheck::LoudnessMeter;

/** Sines at frequency hz, one stretch a level (dBFS of the sine's peak, in both channels unless
    leftOnly), one after the other. */
juce::AudioBuffer<float> sines (double sampleRate, double hz, std::initializer_list<std::pair<double, double>> levelsAndSeconds,
                                bool leftOnly = false)
{
    int total = 0;
    for (const auto& [level, seconds] : levelsAndSeconds)
        total += (int) std::lround (seconds * sampleRate);

    juce::AudioBuffer<float> audio (2, total);
    audio.clear();

    int position = 0;
    for (const auto& [level, seconds] : levelsAndSeconds)
    {
        const auto amplitude = std::pow (10.0, level / 20.0);
        for (int i = 0; i < (int) std::lround (seconds * sampleRate); ++i, ++position)
        {
            const auto value = (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * hz * position / sampleRate));
            audio.setSample (0, position, value);
            if (! leftOnly)
                audio.setSample (1, position, value);
        }
    }

    return audio;
}
} // namespace

TEST (LoudnessMeter, KWeightingAt48kHzIsTheStandardsTable)
{
    const auto stages = LoudnessMeter::getKWeighting (48000.0);

    // ITU-R BS.1770-4, tables 1 and 2.
    EXPECT_NEAR (stages[0].b0, 1.53512485958697, 1.0e-9);
    EXPECT_NEAR (stages[0].b1, -2.69169618940638, 1.0e-9);
    EXPECT_NEAR (stages[0].b2, 1.19839281085285, 1.0e-9);
    EXPECT_NEAR (stages[0].a1, -1.69065929318241, 1.0e-9);
    EXPECT_NEAR (stages[0].a2, 0.73248077421585, 1.0e-9);
    EXPECT_NEAR (stages[1].b0, 1.0, 1.0e-12);
    EXPECT_NEAR (stages[1].b1, -2.0, 1.0e-12);
    EXPECT_NEAR (stages[1].b2, 1.0, 1.0e-12);
    EXPECT_NEAR (stages[1].a1, -1.99004745483398, 1.0e-9);
    EXPECT_NEAR (stages[1].a2, 0.99007225036621, 1.0e-9);
}

TEST (LoudnessMeter, AFullScaleSineInOneChannelReadsMinus3Point01AtEveryRate)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        const auto loudness = LoudnessMeter::measureIntegrated (sines (rate, 997.0, { { 0.0, 3.0 } }, true), rate);
        ASSERT_TRUE (loudness.has_value());
        EXPECT_NEAR (*loudness, -3.01, 0.02);
    }
}

TEST (LoudnessMeter, ReadsTheEbuStereoSinesAtTheirLevel)
{
    // Tech 3341 cases 1 and 2: a 1 kHz sine in both channels reads its peak level in LUFS.
    for (const auto level : { -23.0, -33.0 })
    {
        const auto loudness = LoudnessMeter::measureIntegrated (sines (48000.0, 1000.0, { { level, 20.0 } }), 48000.0);
        ASSERT_TRUE (loudness.has_value());
        EXPECT_NEAR (*loudness, level, 0.1);
    }
}

TEST (LoudnessMeter, TheGatesLeaveOutQuietStretches)
{
    // Tech 3341 cases 3 and 4 (shortened): the relative gate drops the -36 dBFS stretches, the
    // absolute gate the -72 dBFS ones.
    const auto three = LoudnessMeter::measureIntegrated (sines (48000.0, 1000.0, { { -36.0, 2.0 }, { -23.0, 12.0 }, { -36.0, 2.0 } }), 48000.0);
    const auto four = LoudnessMeter::measureIntegrated (
        sines (48000.0, 1000.0, { { -72.0, 2.0 }, { -36.0, 2.0 }, { -23.0, 12.0 }, { -36.0, 2.0 }, { -72.0, 2.0 } }), 48000.0);

    ASSERT_TRUE (three.has_value() && four.has_value());
    EXPECT_NEAR (*three, -23.0, 0.1);
    EXPECT_NEAR (*four, -23.0, 0.1);
}

TEST (LoudnessMeter, WeighsLowFrequenciesDownAsTheHighPassPrototypeSays)
{
    // The prototype high-pass (38.1 Hz, Q 0.5) is 13.3 dB down at 20 Hz, where the shelf adds nothing;
    // at 997 Hz the shelf's +0.69 dB is what the -0.691 offsets.
    const auto loudness = LoudnessMeter::measureIntegrated (sines (48000.0, 20.0, { { 0.0, 3.0 } }, true), 48000.0);
    ASSERT_TRUE (loudness.has_value());
    EXPECT_NEAR (*loudness, -3.01 - 0.691 - 13.32, 0.1);
}

TEST (LoudnessMeter, SilenceAndSoundShorterThanABlockReadNothing)
{
    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    EXPECT_FALSE (LoudnessMeter::measureIntegrated (silence, 48000.0).has_value());
    EXPECT_FALSE (LoudnessMeter::measureIntegrated (sines (48000.0, 1000.0, { { -10.0, 0.3 } }), 48000.0).has_value());
    EXPECT_FALSE (LoudnessMeter::measureIntegrated (sines (48000.0, 1000.0, { { -75.0, 2.0 } }), 48000.0).has_value())
        << "below the absolute gate";
}
