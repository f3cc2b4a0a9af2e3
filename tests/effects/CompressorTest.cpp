/*
 * Runs test signals through a freshly prepared compressor as an enabled effect slot and compares
 * the output with levels worked out by hand. Each test fills in the fixture's parameters first and
 * then calls render(). Level checks measure only the second half of the signal, after the slot's
 * fade-in and the detector have settled, while the unity and dry tests compare individual samples.
 */
#include "EffectTestSupport.h"

#include "effects/Compressor.h"

#include <gtest/gtest.h>

namespace osmira::dsp::test
{
namespace
{
/** A square wave of constant magnitude: the peak detector sees a steady level. */
juce::AudioBuffer<float> makeSquare (int samples, float amplitude, int period = 96)
{
    // Both channels get the same wave. With the default period the sign flips every 48 samples,
    // which is 500 Hz at 48 kHz. The period must be at least 2, or the halved period becomes a
    // zero divisor.
    juce::AudioBuffer<float> buffer (2, samples);
    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < samples; ++n)
            buffer.setSample (channel, n, (n / (period / 2)) % 2 == 0 ? amplitude : -amplitude);
    return buffer;
}

struct CompressorFixture : ::testing::Test
{
    FakeEffectParameters parameters;
    DawSyncHandler tempo;

    // Takes the buffer by value and processes that copy in place, so the caller's input stays
    // intact as the reference. A new compressor per call keeps detector state from carrying over
    // between renders.
    juce::AudioBuffer<float> render (juce::AudioBuffer<float> buffer)
    {
        Compressor compressor (parameters);
        compressor.prepare (makeSpec (48000.0));
        processAsEnabledSlot (compressor, buffer);
        return buffer;
    }
};
} // namespace

TEST_F (CompressorFixture, SteadyLevelIsReducedAsTheStaticCurvePredicts)
{
    parameters["CompressorThreshold"] = -20.0f;
    parameters["CompressorRatio"] = 4.0f;
    parameters["CompressorAttack"] = 5.0f;
    parameters["CompressorMix"] = 1.0f;

    // Input at -6.02 dBFS, 13.98 dB over the threshold: the output sits at -20 + 13.98 / 4 dB.
    const auto input = 0.5f;
    const auto output = render (makeSquare (48000, input));
    const auto expectedDb = -20.0 + (juce::Decibels::gainToDecibels (input) + 20.0) / 4.0;
    // The RMS of a square wave equals its magnitude, so it can be compared directly with the
    // curve: about -16.5 dB, or 0.15 linear.
    const auto measuredDb = juce::Decibels::gainToDecibels (rms (output, 0, 24000, 24000));
    EXPECT_NEAR (measuredDb, expectedDb, 0.1);
}

TEST_F (CompressorFixture, RatioOneIsUnity)
{
    // The threshold lies far below the 0.9 sine, so the signal is over it and unity has to come
    // from the ratio itself.
    parameters["CompressorThreshold"] = -60.0f;
    parameters["CompressorRatio"] = 1.0f;
    parameters["CompressorMix"] = 1.0f;
    const auto input = makeSine (48000.0, 440.0, 9600, 0.9f);
    const auto output = render (input);
    for (int n = 0; n < input.getNumSamples(); ++n)
    {
        // Exact once the slot's 2400-sample fade-in has settled; during it the mixer's two gain ramps
        // round separately.
        if (n < 2400)
            ASSERT_NEAR (output.getSample (0, n), input.getSample (0, n), 5e-5f) << n;
        else
            ASSERT_EQ (output.getSample (0, n), input.getSample (0, n)) << n;
    }
}

TEST_F (CompressorFixture, MakeUpGainScalesTheWetPath)
{
    parameters["CompressorThreshold"] = 0.0f;
    parameters["CompressorRatio"] = 1.0f;
    parameters["CompressorMix"] = 1.0f;
    // The factors are 10^(dB / 20). The quiet 0.05 input reaches only 0.5 at +20 dB.
    for (const auto& [gainDb, factor] : { std::pair { -10.0f, 0.31623f }, { 20.0f, 10.0f } })
    {
        parameters["CompressorGain"] = gainDb;
        const auto input = makeSine (48000.0, 440.0, 9600, 0.05f);
        const auto output = render (input);
        EXPECT_NEAR (rms (output, 0, 4800, 4800) / rms (input, 0, 4800, 4800), factor, factor * 1e-3) << gainDb;
    }
}

TEST_F (CompressorFixture, ChannelsAreCompressedIndependently)
{
    // On the curve the left channel's 0.8 (-1.9 dB) comes out near -27.2 dB, about 0.055 of its
    // input and well under the 0.2 limit. The right channel's 0.008 (-41.9 dB) stays below the
    // threshold, so it would change only if the left channel's reduction reached it.
    parameters["CompressorThreshold"] = -30.0f;
    parameters["CompressorRatio"] = 10.0f;
    parameters["CompressorMix"] = 1.0f;
    auto input = makeSquare (48000, 0.8f);
    for (int n = 0; n < input.getNumSamples(); ++n)
        input.setSample (1, n, input.getSample (1, n) * 0.01f); // right channel below the threshold
    const auto output = render (input);
    EXPECT_LT (rms (output, 0, 24000, 24000), 0.2 * rms (input, 0, 24000, 24000));
    EXPECT_NEAR (rms (output, 1, 24000, 24000), rms (input, 1, 24000, 24000), 1e-6);
}

TEST_F (CompressorFixture, MixZeroOutputsTheDrySignalExactly)
{
    // With these settings the wet signal differs strongly from the input, so even a small share of
    // it would break the exact comparison.
    parameters["CompressorThreshold"] = -40.0f;
    parameters["CompressorRatio"] = 20.0f;
    parameters["CompressorGain"] = 20.0f;
    const auto input = makeSine (48000.0, 440.0, 4800, 0.9f);
    const auto output = render (input);
    for (int n = 0; n < input.getNumSamples(); ++n)
        ASSERT_EQ (output.getSample (0, n), input.getSample (0, n)) << n;
}
} // namespace osmira::dsp::test
