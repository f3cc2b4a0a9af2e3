/*
 * Checks the phaser's dry path, its tempo-synced rate, both as a number and as the sweep it
 * produces, and its stability at resonance 0.99. Parameters, and the tempo where it matters, are
 * set before the phaser is built, because the rate is also read straight after construction,
 * without prepare.
 */
#include "EffectTestSupport.h"

#include "effects/PhaserFx.h"

#include <gtest/gtest.h>

namespace osmira::dsp::test
{
namespace
{
struct PhaserFixture : ::testing::Test
{
    FakeEffectParameters parameters;
    DawSyncHandler tempo;
};
} // namespace

TEST_F (PhaserFixture, MixZeroIsBitExactDry)
{
    // Depth, resonance and poles are turned up so that any wet signal leaking into the mix would
    // break the exact match.
    parameters["PhaserDepth"] = 1.0f;
    parameters["PhaserRes"] = 0.99f;
    parameters["PhaserPoles"] = 1.0f;
    PhaserFx phaser (parameters, tempo);
    phaser.prepare (makeSpec (48000.0));
    const auto input = makeSine (48000.0, 440.0, 9600, 0.7f);
    auto output = input;
    processAsEnabledSlot (phaser, output);
    // After the slot's 0.05 s fade-in the output is the input, bit for bit.
    for (int n = 2400; n < input.getNumSamples(); ++n)
        ASSERT_EQ (output.getSample (0, n), input.getSample (0, n)) << n;
}

TEST_F (PhaserFixture, SyncedRatesUseThePhaserNoteLengths)
{
    tempo.setTempo (120.0, juce::sendNotificationSync);
    parameters["PhaserSync"] = 1.0f;
    // 120 BPM is 2 beats a second, so the rate is 2 / beats. The value 0.25 gives 2.5, which
    // rounds to the even 2 and picks 7 beats; rounding up would pick 6 and give 1/3 Hz.
    struct Case
    {
        float value, hz;
    };
    // round-half-even(10 v) picks from 16, 12, 7, 6, 4, 3, 1, 0.75, 0.25, 1/3, 0.125 beats.
    for (const auto& [value, hz] : { Case { 0.0f, 0.125f }, Case { 1.0f, 16.0f }, Case { 0.6f, 2.0f }, Case { 0.25f, 2.0f / 7.0f } })
    {
        parameters["PhaserRate"] = value;
        PhaserFx phaser (parameters, tempo);
        EXPECT_NEAR (phaser.getRateHz(), hz, hz * 1e-5f) << value;
    }
    EXPECT_FLOAT_EQ (PhaserFx::getRateFromValue (0.5f, false), 2.55f);
}

TEST_F (PhaserFixture, SweepRunsAtTheSyncedRate)
{
    tempo.setTempo (120.0, juce::sendNotificationSync);
    parameters["PhaserSync"] = 1.0f;
    parameters["PhaserRate"] = 1.0f; // 1/8 beat: 16 Hz, 3000 samples per sweep at 48 kHz
    parameters["PhaserDepth"] = 1.0f;
    parameters["PhaserMix"] = 1.0f;
    PhaserFx phaser (parameters, tempo);
    phaser.prepare (makeSpec (48000.0));

    // The swept frequency, one value per 32-sample block, as a signal.
    juce::AudioBuffer<float> sweep (1, 48000 / 32);
    // The 1500 blocks cover 16 sweeps of 93.75 blocks each, so averaging the crossings can resolve
    // the period more finely than one block.
    juce::AudioBuffer<float> block (2, 32);
    for (int i = 0; i < sweep.getNumSamples(); ++i)
    {
        block.clear();
        processAsEnabledSlot (phaser, block);
        sweep.setSample (0, i, phaser.getCore (0).getLastFrequency());
    }
    // Depth 1 sweeps from centre / 16 to centre x 16 around its geometric middle (the centre).
    EXPECT_NEAR (meanCrossingInterval (sweep, 0, 560.0f, 0) * 32.0, 3000.0, 20.0);
}

TEST_F (PhaserFixture, FullResonanceStaysStable)
{
    parameters["PhaserDepth"] = 1.0f;
    parameters["PhaserRes"] = 0.99f;
    parameters["PhaserMix"] = 1.0f;
    for (const auto poles : { 0.0f, 1.0f })
    {
        parameters["PhaserPoles"] = poles;
        PhaserFx phaser (parameters, tempo);
        phaser.prepare (makeSpec (48000.0));
        // Seeding inside the loop gives both pole settings the same noise.
        juce::Random random (7);
        juce::AudioBuffer<float> noise (2, 48000 * 5);
        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < noise.getNumSamples(); ++n)
                noise.setSample (channel, n, random.nextFloat() - 0.5f);
        processAsEnabledSlot (phaser, noise);
        float peak = 0.0f;
        EXPECT_TRUE (isFiniteAndNormal (noise, peak));
        // The noise stays within 0.5, so this bound allows a 200-fold resonant gain but catches
        // feedback that keeps growing over the five seconds.
        EXPECT_LT (peak, 100.0f);
    }
}
} // namespace osmira::dsp::test
