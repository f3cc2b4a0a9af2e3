/*
 * Checks the tremolo by the gain it applies over time. Most tests set rate, sync, depth or phase,
 * send a constant 1 through the effect so that the output is the gain curve itself, and then
 * measure the distance between crossings of 0.5 or the extremes. Measurements begin at sample 4800
 * or later, after the enabled slot's fade-in of 2400 samples. The remaining checks compare a sine
 * with its input and ask for the cycle length directly.
 */
#include "EffectTestSupport.h"

#include "effects/Tremolo.h"

#include <gtest/gtest.h>

namespace osmira::dsp::test
{
namespace
{
struct TremoloFixture : ::testing::Test
{
    FakeEffectParameters parameters;
    DawSyncHandler tempo;

    /** The tremolo's gain over time: a constant input of 1 through the effect at depth 1. */
    juce::AudioBuffer<float> renderGain (int samples, double sampleRate = 48000.0)
    {
        // A new tremolo for each call starts from the parameters and tempo as they stand, so both
        // must be set before rendering.
        Tremolo tremolo (parameters, tempo);
        tremolo.prepare (makeSpec (sampleRate));
        juce::AudioBuffer<float> buffer (2, samples);
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, samples);
        processAsEnabledSlot (tremolo, buffer);
        return buffer;
    }
};
} // namespace

TEST_F (TremoloFixture, DepthZeroLeavesTheSignalAlone)
{
    Tremolo tremolo (parameters, tempo);
    tremolo.prepare (makeSpec (48000.0));
    const auto input = makeSine (48000.0, 440.0, 9600);
    auto output = input;
    processAsEnabledSlot (tremolo, output);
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

TEST_F (TremoloFixture, SyncedRatesFollowTheEffectNoteLengths)
{
    tempo.setTempo (120.0, juce::sendNotificationSync);
    // At 120 BPM a beat lasts 0.5 s, so 32 beats give 16 s and an eighth of a beat 0.0625 s.
    EXPECT_DOUBLE_EQ (Tremolo::cycleSeconds (0.0f, true, 120.0), 16.0);    // 32 beats
    EXPECT_DOUBLE_EQ (Tremolo::cycleSeconds (1.0f, true, 120.0), 0.0625); // 1/8 beat
    EXPECT_DOUBLE_EQ (Tremolo::cycleSeconds (0.5f, true, 120.0), 0.5);    // index 8: one beat
    // Without sync the tempo plays no part: the rate control runs from a 10 s cycle down to 0.1 s.
    EXPECT_NEAR (Tremolo::cycleSeconds (0.0f, false, 120.0), 10.0, 1e-9);
    EXPECT_NEAR (Tremolo::cycleSeconds (1.0f, false, 120.0), 0.1, 1e-9);

    parameters["TremoloSync"] = 1.0f;
    parameters["TremoloRate"] = 1.0f;
    parameters["TremoloDepth"] = 1.0f;
    const auto gain = renderGain (48000);
    // 62.5 ms per cycle: 3000 samples at 48 kHz.
    EXPECT_NEAR (meanCrossingInterval (gain, 0, 0.5f, 4800), 3000.0, 1.0);
}

TEST_F (TremoloFixture, FreeRateAndDepthShapeTheGain)
{
    parameters["TremoloRate"] = 1.0f; // 10 Hz
    parameters["TremoloDepth"] = 1.0f;
    const auto gain = renderGain (48000);
    EXPECT_NEAR (meanCrossingInterval (gain, 0, 0.5f, 4800), 4800.0, 1.0);
    float lowest = 1.0f, highest = 0.0f;
    // Starting at 4800 keeps the fade-in out of the extremes; the 43200 samples left hold nine
    // full cycles of 4800.
    for (int n = 4800; n < 48000; ++n)
    {
        lowest = std::min (lowest, gain.getSample (0, n));
        highest = std::max (highest, gain.getSample (0, n));
    }
    EXPECT_NEAR (lowest, 0.0f, 0.01f);
    EXPECT_NEAR (highest, 1.0f, 0.01f);
}

TEST_F (TremoloFixture, HalfCyclePhaseOffsetOpposesTheChannels)
{
    parameters["TremoloRate"] = 1.0f;
    parameters["TremoloDepth"] = 1.0f;
    parameters["TremoloPhase"] = 0.5f;
    const auto gain = renderGain (48000);
    // The search covers one 4800-sample cycle, so it is sure to meet a left peak; half a cycle
    // apart, the right channel must be at its lowest there.
    const auto leftPeak = peakIndex (gain, 0, 24000, 24000 + 4800);
    EXPECT_NEAR (gain.getSample (1, leftPeak), 0.0f, 0.02f);
}

TEST_F (TremoloFixture, LongSyncedCyclesKeepTheirLength)
{
    // One beat at 120 BPM for 60 s: 120 cycles of exactly 24000 samples, with no drift.
    tempo.setTempo (120.0, juce::sendNotificationSync);
    parameters["TremoloSync"] = 1.0f;
    parameters["TremoloRate"] = 0.5f;
    parameters["TremoloDepth"] = 1.0f;
    const auto gain = renderGain (60 * 48000);
    int last = 0, count = 0;
    const auto interval = meanCrossingInterval (gain, 0, 0.5f, 4800, &last, &count);
    // The tolerance is tight because error adds up: 0.05 samples a cycle would shift the last
    // crossing by about 6 samples over 118 cycles.
    EXPECT_NEAR (interval, 24000.0, 0.05);
    EXPECT_EQ (count, 119); // every cycle start after the first 0.1 s
}

TEST_F (TremoloFixture, TempoChangeWhileSyncedChangesTheRateAtOnce)
{
    tempo.setTempo (120.0, juce::sendNotificationSync);
    parameters["TremoloSync"] = 1.0f;
    parameters["TremoloRate"] = 0.5f;
    Tremolo tremolo (parameters, tempo);
    tremolo.prepare (makeSpec (48000.0));
    EXPECT_DOUBLE_EQ (tremolo.getCycleSeconds(), 0.5);
    // The notification is synchronous, so listeners have run when setTempo returns. No audio is
    // processed in between, so the new length cannot depend on a later block.
    tempo.setTempo (60.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (tremolo.getCycleSeconds(), 1.0);
}
} // namespace osmira::dsp::test
