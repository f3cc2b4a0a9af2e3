#include "EffectTestSupport.h"

#include "effects/Distortion.h"

#include <gtest/gtest.h>

namespace osmira::dsp::test
{
namespace
{
struct DistortionFixture : ::testing::Test
{
    FakeEffectParameters parameters;

    juce::AudioBuffer<float> render (juce::AudioBuffer<float> buffer, double sampleRate = 48000.0)
    {
        Distortion distortion (parameters);
        distortion.prepare (makeSpec (sampleRate));
        processAsEnabledSlot (distortion, buffer);
        return buffer;
    }

    /** Output / input RMS of a sine through the effect, measured after the mixer's fade-in. */
    double gainAt (double hz, double sampleRate = 48000.0, float amplitude = 0.1f)
    {
        const auto samples = (int) sampleRate;
        const auto input = makeSine (sampleRate, hz, samples, amplitude);
        const auto output = render (input, sampleRate);
        return rms (output, 0, samples / 2, samples / 2) / rms (input, 0, samples / 2, samples / 2);
    }
};
} // namespace

TEST (DistortionShapes, CurvesMatchTheirDefinitions)
{
    using Type = Distortion::Type;
    EXPECT_FLOAT_EQ (Distortion::shape (Type::hard, 0.7f), 0.7f);
    EXPECT_FLOAT_EQ (Distortion::shape (Type::hard, -3.0f), -1.0f);
    EXPECT_FLOAT_EQ (Distortion::shape (Type::soft, 0.5f), 0.5f - 0.125f * 0.333333f);
    EXPECT_FLOAT_EQ (Distortion::shape (Type::soft, 2.0f), 0.666666f);
    EXPECT_FLOAT_EQ (Distortion::shape (Type::exponential, 1.0f), 1.0f - std::exp (-1.0f));
    EXPECT_NEAR (Distortion::shape (Type::harmonic, std::numbers::pi_v<float> / 4.0f), 1.0f, 1e-6f);
    EXPECT_NEAR (Distortion::shape (Type::harmonic, std::numbers::pi_v<float> / 2.0f), 0.0f, 1e-6f);
    EXPECT_NEAR (Distortion::shape (Type::harmonic, -std::numbers::pi_v<float> / 4.0f), -1.0f, 1e-6f);
}

TEST_F (DistortionFixture, MixZeroIsTheDrySignal)
{
    parameters["DistDrive"] = 1.0f;
    parameters["DistType"] = 1.0f;
    const auto input = makeSine (48000.0, 440.0, 4800, 0.9f);
    const auto output = render (input);
    for (int n = 0; n < input.getNumSamples(); ++n)
        ASSERT_EQ (output.getSample (0, n), input.getSample (0, n)) << n;
}

TEST_F (DistortionFixture, HardAtDriveZeroLeavesSmallSignalsUnchanged)
{
    parameters["DistType"] = 1.0f;
    parameters["DistTone"] = 1.0f;
    parameters["DistMix"] = 1.0f;
    EXPECT_NEAR (gainAt (1000.0, 48000.0, 0.5f), 1.0, 0.01);
}

TEST_F (DistortionFixture, SoftClipsToAFlatTopAtTwoThirds)
{
    parameters["DistType"] = 0.0f;
    parameters["DistDrive"] = 1.0f; // pre-gain 60
    parameters["DistTone"] = 1.0f;
    parameters["DistMix"] = 1.0f;
    const auto input = makeSine (48000.0, 50.0, 48000, 0.8f);
    const auto output = render (input);
    // Sine peaks (a quarter of each 960-sample period) sit in the middle of the flat tops.
    for (int n = 24000 + 240; n < 48000; n += 960)
    {
        EXPECT_NEAR (output.getSample (0, n), 0.666666f, 0.005f) << n;
        EXPECT_NEAR (output.getSample (0, n + 480), -0.666666f, 0.005f) << n;
    }
}

TEST_F (DistortionFixture, AnAsymmetricWaveComesOutWithoutAnOffset)
{
    // A 25 % pulse without offset of its own (+0.75 for a quarter of each period, -0.25 for the rest):
    // every shaper squashes its peaks more than its troughs, which alone would leave an offset of a
    // few hundredths.
    for (const auto shaper : { 0.0f, 1.0f, 2.0f, 3.0f })
    {
        SCOPED_TRACE (shaper);
        parameters["DistType"] = shaper;
        parameters["DistDrive"] = 0.5f;
        parameters["DistTone"] = 1.0f;
        parameters["DistMix"] = 1.0f;

        juce::AudioBuffer<float> pulse (1, 96000);
        for (int n = 0; n < pulse.getNumSamples(); ++n)
            pulse.setSample (0, n, (n % 480) < 120 ? 0.3f : -0.1f);

        const auto output = render (pulse);
        double sum = 0.0;
        for (int n = 48000; n < 96000; ++n)
            sum += output.getSample (0, n);
        EXPECT_LT (std::abs (sum / 48000.0), 1.0e-3) << "mean over the second second";
        EXPECT_GT (rms (output, 0, 48000, 48000), 0.1) << "the shaped wave itself passes";
    }
}

TEST_F (DistortionFixture, ToneHalfPutsEachStageCornerAtHalfItsLabel)
{
    // Tone 0.5 is labelled 1437.5 Hz; each one-pole stage has its -3 dB corner near half of it, so the
    // two stages give -6 dB at 718.75 Hz.
    parameters["DistType"] = 1.0f;
    parameters["DistTone"] = 0.5f;
    parameters["DistMix"] = 1.0f;
    EXPECT_NEAR (gainAt (718.75), 0.5, 0.01);
    EXPECT_NEAR (gainAt (100.0), 1.0, 0.02);
}

TEST_F (DistortionFixture, FullToneNeverBoostsNearNyquist)
{
    // At 44.1 and 48 kHz the tone's corner label (20 kHz) lies near Nyquist: the tone stages must not
    // lift the top octave (k = pi fc / fs would exceed 1 and boost it by 11 to 16 dB).
    parameters["DistType"] = 1.0f;
    parameters["DistTone"] = 1.0f;
    parameters["DistMix"] = 1.0f;
    for (const auto rate : { 44100.0, 48000.0 })
        EXPECT_LE (gainAt (0.45 * rate, rate), 1.0) << rate;

    // Below 31.4 kHz that form is unstable; the stable one stays bounded and inside 0..1.
    for (const auto rate : { 16000.0, 22050.0, 44100.0, 192000.0 })
    {
        const auto k = Distortion::toneCoefficient (1.0f, rate);
        EXPECT_GT (k, 0.0f) << rate;
        EXPECT_LT (k, 1.0f) << rate;
        Distortion distortion (parameters);
        distortion.prepare (makeSpec (rate));
        auto buffer = makeSine (rate, 0.3 * rate, (int) rate, 1.0f);
        processAsEnabledSlot (distortion, buffer);
        float peak = 0.0f;
        EXPECT_TRUE (isFiniteAndNormal (buffer, peak)) << rate;
        EXPECT_LT (peak, 2.0f) << rate;
    }
}
} // namespace osmira::dsp::test
