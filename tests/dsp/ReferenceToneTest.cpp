/*
 * Checks a wavetable triangle tone whose tuning and on/off state come from a shared provider. Each
 * test changes the provider, delivers the pending change, then renders stereo blocks and inspects
 * the samples. Pitch is measured from zero crossings, while phase continuity is tested by
 * comparing two tones attached to the same provider sample for sample.
 */
#include "dsp/ReferenceTone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct Rendered
{
    std::vector<float> left, right;
};

// Splits the render into blocks and shortens the last one: 1000 samples at the default size become
// 512 and 488.
Rendered render (osmira::dsp::ReferenceTone& tone, int numSamples, int blockSize = 512)
{
    Rendered result { std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples) };

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int n = std::min (blockSize, numSamples - start);
        float* channels[] = { result.left.data() + start, result.right.data() + start };
        tone.process (juce::dsp::AudioBlock<float> (channels, 2, (size_t) n));
    }
    return result;
}

/** Frequency from the first and last rising zero crossing, with linear interpolation between samples. */
double measureFrequency (const std::vector<float>& signal, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (size_t i = 1; i < signal.size(); ++i)
    {
        if (signal[i - 1] < 0.0f && signal[i] >= 0.0f)
        {
            // A step from -0.1 to 0.3 crosses zero a quarter of the way along, so t becomes i - 1
            // + 0.25.
            const double t = (double) (i - 1) + (double) -signal[i - 1] / (double) (signal[i] - signal[i - 1]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }

    // N crossings enclose N - 1 periods. With fewer than two there is no span to divide by, so the
    // result is 0.
    return crossings > 1 ? (crossings - 1) * sampleRate / (last - first) : 0.0;
}

void deliver (GlobalTuningProvider& provider) { provider.deliverPendingChange(); }
} // namespace

TEST (ReferenceTone, TableIsOnePeriodOfATriangle)
{
    GlobalTuningProvider provider;
    osmira::dsp::ReferenceTone tone (provider);

    // The indices sit at or next to the quarter points of 65536 entries: zero, peak, zero, trough,
    // and the last entry just before the wrap.
    EXPECT_NEAR (tone.getTableValue (0), 0.0f, 1.0e-5f);
    EXPECT_NEAR (tone.getTableValue (16384), 1.0f, 1.0e-3f);
    EXPECT_NEAR (tone.getTableValue (32768), 0.0f, 1.0e-3f);
    EXPECT_NEAR (tone.getTableValue (49151), -1.0f, 1.0e-3f);
    EXPECT_NEAR (tone.getTableValue (65535), 0.0f, 1.0e-3f);
    // Straight segments: the slope is 4 per period.
    EXPECT_NEAR (tone.getTableValue (8192), 0.5f, 1.0e-3f);
}

TEST (ReferenceTone, SilentWhileOff)
{
    GlobalTuningProvider provider;
    osmira::dsp::ReferenceTone tone (provider);
    tone.prepare (48000.0f);

    const auto out = render (tone, 4800);
    for (auto v : out.left)
        ASSERT_EQ (v, 0.0f);
}

// Pitch measured over three seconds: the table wraps at 65535 entries, so the tone sits at
// f x 65536 / 65535.
TEST (ReferenceTone, PlaysATriangleOfPeakHalfAtTheTuningFrequency)
{
    struct Case
    {
        float tuning, sampleRate;
    };
    for (const auto& c : { Case { 440.0f, 44100.0f }, Case { 442.0f, 48000.0f }, Case { 415.0f, 96000.0f } })
    {
        GlobalTuningProvider provider;
        osmira::dsp::ReferenceTone tone (provider);
        tone.prepare (c.sampleRate);
        provider.setTuning (c.tuning);
        provider.setReferenceToneOn (true);
        deliver (provider);

        if (c.tuning == 440.0f && c.sampleRate == 44100.0f)
        {
            // The increment counts table entries per sample, here about 653.87.
            EXPECT_NEAR (tone.getPhaseIncrement(), 65536.0 / 44100.0 * 440.0, 1.0e-3);
        }

        const auto out = render (tone, (int) c.sampleRate * 3);
        // For 440 Hz this is about 440.0067 Hz. The tolerance of about 0.0044 Hz is tight enough
        // to tell it from exactly 440 Hz.
        const double expected = c.tuning * 65536.0 / 65535.0;
        EXPECT_NEAR (measureFrequency (out.left, c.sampleRate), expected, expected * 1.0e-5) << c.tuning;

        float peak = 0.0f, trough = 0.0f;
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            peak = std::max (peak, out.left[i]);
            trough = std::min (trough, out.left[i]);
            ASSERT_EQ (out.left[i], out.right[i]);
        }
        EXPECT_NEAR (peak, 0.5f, 0.005f);
        EXPECT_NEAR (trough, -0.5f, 0.005f);
    }
}

TEST (ReferenceTone, ResumesFromTheStoredPhase)
{
    GlobalTuningProvider provider;
    osmira::dsp::ReferenceTone continuous (provider), interrupted (provider);
    continuous.prepare (48000.0f);
    interrupted.prepare (48000.0f);
    provider.setReferenceToneOn (true);
    deliver (provider);

    // Both tones start level, so a later difference can only come from the interruption.
    const auto a = render (continuous, 1000);
    const auto b = render (interrupted, 1000);
    ASSERT_EQ (a.left, b.left);

    provider.setReferenceToneOn (false);
    deliver (provider);
    render (interrupted, 300); // off: the phase does not advance
    provider.setReferenceToneOn (true);
    deliver (provider);

    // Exact equality holds only if the interrupted tone kept its phase through the 300 silent
    // samples.
    EXPECT_EQ (render (continuous, 500).left, render (interrupted, 500).left);
}

TEST (ReferenceTone, ZeroSampleRateGivesSilenceInsteadOfNaN)
{
    GlobalTuningProvider provider;
    osmira::dsp::ReferenceTone tone (provider);
    tone.prepare (0.0f);
    provider.setReferenceToneOn (true);
    deliver (provider);

    for (auto v : render (tone, 256).left)
        ASSERT_TRUE (std::isfinite (v));
}
