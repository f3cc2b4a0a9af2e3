/*
 * Measures the filter effect from outside: parameters go into a fake source by name, a sine runs
 * through a freshly prepared filter, and output RMS over input RMS is its gain. The mode is a
 * plain index: 0 low pass, 1 band pass, 2 high pass, 3 notch. The last two tests read the cutoff
 * target directly.
 */
#include "EffectTestSupport.h"

#include "effects/FilterFx.h"

#include <gtest/gtest.h>

namespace osmira::dsp::test
{
namespace
{
struct FilterFxFixture : ::testing::Test
{
    FakeEffectParameters parameters;

    // Each call builds a new filter, so it takes the parameters as they stand and carries no state
    // over. Only the second half is measured: at 48 kHz 12000 of 24000 samples, past the start-up
    // and still 5 whole cycles at 20 Hz.
    double gainAt (double hz, double sampleRate = 48000.0)
    {
        FilterFx filter (parameters);
        filter.prepare (makeSpec (sampleRate));
        const auto samples = (int) sampleRate / 2;
        const auto input = makeSine (sampleRate, hz, samples, 0.25f);
        auto output = input;
        processAsEnabledSlot (filter, output);
        return rms (output, 0, samples / 2, samples / 2) / rms (input, 0, samples / 2, samples / 2);
    }
};
} // namespace

TEST (FilterFxCutoff, ControlMapsOntoTheExponentialScale)
{
    EXPECT_NEAR (FilterFx::cutoffForControl (0.0f), 16.0f, 0.01f);
    // A single exponential from 16 to 20000 Hz would have its middle near 566 Hz, so this point
    // pins the curve's bend.
    EXPECT_NEAR (FilterFx::cutoffForControl (0.5f), 2000.0f, 2.0f);
    EXPECT_NEAR (FilterFx::cutoffForControl (1.0f), 20000.0f, 20.0f);
}

TEST_F (FilterFxFixture, BandPassHasUnityGainAtItsCentreAtAnyResonance)
{
    parameters["FilterFxCutoff"] = 0.5f; // 2 kHz
    parameters["FilterFxMode"] = 1.0f;
    for (const auto resonance : { 0.0f, 0.5f, 1.0f })
    {
        parameters["FilterFxResonance"] = resonance;
        EXPECT_NEAR (gainAt (2000.0), 1.0, 0.01) << resonance;
        EXPECT_LT (gainAt (20.0), 0.11) << resonance;
    }
}

TEST_F (FilterFxFixture, NotchRemovesTheCutoffFrequency)
{
    parameters["FilterFxCutoff"] = 0.5f;
    parameters["FilterFxMode"] = 3.0f;
    for (const auto resonance : { 0.0f, 1.0f })
    {
        parameters["FilterFxResonance"] = resonance;
        EXPECT_LT (gainAt (2000.0), 0.01) << resonance;
    }
}

TEST_F (FilterFxFixture, LowAndHighPassSeparateAroundTheCutoff)
{
    parameters["FilterFxCutoff"] = 0.5f;
    parameters["FilterFxResonance"] = 1.0f; // Q = 1
    parameters["FilterFxMode"] = 0.0f;
    EXPECT_NEAR (gainAt (200.0), 1.0, 0.02);
    EXPECT_LT (gainAt (8000.0), 0.1);
    parameters["FilterFxMode"] = 2.0f;
    EXPECT_LT (gainAt (200.0), 0.02);
    EXPECT_NEAR (gainAt (16000.0), 1.0, 0.03);
}

TEST_F (FilterFxFixture, CutoffStaysBelowNyquistAtLowSampleRates)
{
    parameters["FilterFxCutoff"] = 1.0f;
    parameters["FilterFxResonance"] = 1.0f;
    // Here 0.45 of the rate is 9922.5, 14400 and 19845 Hz, each under the 20000 Hz that control 1
    // maps to, so the limit has to act.
    for (const auto rate : { 22050.0, 32000.0, 44100.0 })
    {
        FilterFx filter (parameters);
        filter.prepare (makeSpec (rate));
        EXPECT_LE (filter.getCutoffTarget(), 0.45f * (float) rate);
        auto buffer = makeSine (rate, 0.4 * rate, (int) rate);
        processAsEnabledSlot (filter, buffer);
        float peak = 0.0f;
        EXPECT_TRUE (isFiniteAndNormal (buffer, peak));
        EXPECT_LT (peak, 2.0f);
    }
}

TEST_F (FilterFxFixture, KeyTrackingMovesTheCutoffByTheNote)
{
    parameters["FilterFxCutoff"] = 0.5f;
    parameters["FilterFxKeyTrack"] = 1.0f;
    FilterFx filter (parameters);
    filter.prepare (makeSpec (96000.0));
    juce::AudioBuffer<float> block (2, 32);
    block.clear();
    const auto runBlock = [&] { processAsEnabledSlot (filter, block); };

    runBlock(); // no note yet: no key tracking
    EXPECT_NEAR (filter.getCutoffTarget(), 2000.0f, 2.0f);
    filter.setKeyTrackNote (60);
    runBlock();
    EXPECT_NEAR (filter.getCutoffTarget(), 2000.0f, 2.0f);
    // 64 notes above 60 must reach the top of the range; the 0.45 limit, 43200 Hz at this rate,
    // stays out of the way.
    filter.setKeyTrackNote (124);
    runBlock();
    EXPECT_NEAR (filter.getCutoffTarget(), 20000.0f, 20.0f);
}
} // namespace osmira::dsp::test
