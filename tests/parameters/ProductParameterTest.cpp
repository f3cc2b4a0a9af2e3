/*
 * Follows a parameter change from a host notification to the value that processing reads for a
 * block. A change puts a registered parameter in the queue, and processChangedParameters drains
 * the queue for one block of samples, which moves the block value. A float may need several drains
 * because it ramps, and it stays queued until it arrives. The ramp tests first register, set the
 * sample rate and drain once, so that they measure from a settled value.
 */
#include "parameters/MetaParameterBool.h"
#include "parameters/MetaParameterInt.h"
#include "parameters/ParameterBool.h"
#include "parameters/ParameterChangeQueue.h"
#include "parameters/ParameterFloat.h"
#include "parameters/ParameterInt.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace osmira;

namespace
{
struct Fixture : ::testing::Test
{
    ParameterFloat level { "Level", "Level", { 0.0f, 1.0f }, 0.0f, {}, {} };
    ParameterBool toggle { "Toggle", "Toggle", false, {}, {} };
    ParameterInt mode { "Mode", "Mode", 0, 4, 0, {}, {} };
    ParameterChangeQueue queue;

    void registerAll (float sampleRate)
    {
        queue.setParameters ({ &level, &toggle, &mode }, nullptr);
        level.setSampleRate (sampleRate);
        toggle.setSampleRate (sampleRate);
        mode.setSampleRate (sampleRate);
        queue.processChangedParameters (32);
    }
};

// Registered through the queue but with a non-null owner, so marking happens on change notifications.
Parameters* const someOwner = reinterpret_cast<Parameters*> (0x1);
} // namespace

TEST_F (Fixture, FloatStepReachesItsTargetLinearlyAfterFiftyMilliseconds)
{
    // Fifty milliseconds is 48000 * 0.05 = 2400 samples at the first rate and 44100 * 0.05 = 2205
    // at the second. Only the first is a multiple of 32, so the pair also covers a ramp that ends
    // inside a block.
    for (const auto& [rate, rampSamples] : { std::pair { 48000.0f, 2400 }, std::pair { 44100.0f, 2205 } })
    {
        queue.setParameters ({ &level, &toggle, &mode }, someOwner);
        // On the second pass the level still stands at 1 from the first. Registering again and
        // draining once must bring it to 0 with no ramp, or the measurements below would start
        // from the wrong place.
        level.setValueNotifyingHost (0.0f);
        level.setSampleRate (rate);
        queue.processChangedParameters (32);
        ASSERT_EQ (level.getBlockValue(), 0.0f);

        level.setValueNotifyingHost (1.0f);
        int samples = 0;
        while (level.getBlockValue() < 1.0f && samples < 10 * rampSamples)
        {
            ASSERT_TRUE (queue.isQueued (0)) << samples; // the ramp keeps the parameter queued
            queue.processChangedParameters (32);
            samples += 32;

            // The block that completes the ramp is left out: at 44.1 kHz it ends at sample 2208 of
            // 2205, where the straight line would already be above 1.
            if (level.getBlockValue() < 1.0f)
            {
                EXPECT_NEAR (level.getBlockValue(), (float) samples / (float) rampSamples, 1.0e-4f) << samples;
            }
        }

        EXPECT_EQ (level.getBlockValue(), 1.0f);
        // Rounds the ramp up to whole blocks: (2205 + 31) / 32 is 69 in integers, and 69 * 32 =
        // 2208.
        EXPECT_EQ (samples, (rampSamples + 31) / 32 * 32) << rate; // 75 sub-blocks at 48 kHz
        EXPECT_FALSE (queue.isQueued (0));
    }
}

TEST_F (Fixture, SampleRateZeroMakesChangesImmediate)
{
    queue.setParameters ({ &level }, someOwner);
    // With no sample rate a ramp has no length in samples, so one drain must both deliver the
    // value and take the parameter off the queue.
    level.setSampleRate (0.0f);
    queue.processChangedParameters (32);
    level.setValueNotifyingHost (0.8f);
    queue.processChangedParameters (32);
    EXPECT_FLOAT_EQ (level.getBlockValue(), 0.8f);
    EXPECT_FALSE (queue.isQueued (0));
}

TEST_F (Fixture, ChangeMidRampRestartsAFullRampFromWhereItStands)
{
    queue.setParameters ({ &level }, someOwner);
    level.setSampleRate (48000.0f);
    queue.processChangedParameters (32);

    level.setValueNotifyingHost (1.0f);
    for (int i = 0; i < 25; ++i) // 800 samples: a third of the way
        queue.processChangedParameters (32);
    const auto midway = level.getBlockValue();
    EXPECT_NEAR (midway, 1.0f / 3.0f, 1.0e-4f);

    level.setValueNotifyingHost (0.0f);
    int blocks = 0;
    while (level.getBlockValue() > 0.0f && blocks < 1000)
    {
        queue.processChangedParameters (32);
        ++blocks;
    }
    // Seventy-five blocks are the full 2400 samples again, although only a third of the distance
    // is left. A ramp of constant slope would be back at 0 after 25.
    EXPECT_EQ (blocks, 75);
}

TEST_F (Fixture, ApproximatelyEqualTargetStartsNoRamp)
{
    queue.setParameters ({ &level }, someOwner);
    level.setSampleRate (48000.0f);
    queue.processChangedParameters (32);
    level.parameterValueChanged (0, 0.0f); // a notification of the value it already holds
    queue.processChangedParameters (32);
    EXPECT_FALSE (level.getSmoother().isRamping());
    EXPECT_FALSE (queue.isQueued (0));
}

TEST_F (Fixture, BoolAndIntTakeSnappedValues)
{
    queue.setParameters ({ &level, &toggle, &mode }, someOwner);
    // Values are set normalised but read as plain: 0.7 is past the switch's halfway point and
    // gives 1, and 0.3 of the range 0 to 4 is 1.2, which snaps to 1.
    toggle.setValueNotifyingHost (0.7f);
    mode.setValueNotifyingHost (0.3f);
    queue.processChangedParameters (32);
    EXPECT_EQ (toggle.getBlockValue(), 1.0f);
    EXPECT_EQ (mode.getBlockValue(), 1.0f);
}

TEST_F (Fixture, RegistrationGivesEveryParameterItsValueAtTheFirstDrain)
{
    ParameterBool on { "On", "On", true, {}, {} };
    ParameterInt three { "Three", "Three", 0, 4, 3, {}, {} };
    ParameterFloat half { "Half", "Half", { 0.0f, 2.0f }, 1.0f, {}, {} };
    EXPECT_EQ (on.getBlockValue(), 0.0f); // nothing before the first drain

    queue.setParameters ({ &on, &three, &half }, someOwner);
    queue.processChangedParameters (32);
    EXPECT_EQ (on.getBlockValue(), 1.0f);
    EXPECT_EQ (three.getBlockValue(), 3.0f);
    EXPECT_EQ (half.getBlockValue(), 1.0f);
}

TEST_F (Fixture, UnregisteredParameterIsNeverQueued)
{
    toggle.setValueNotifyingHost (1.0f);
    EXPECT_EQ (toggle.getOwner(), nullptr);
    EXPECT_EQ (queue.getNumQueued(), 0u);
    EXPECT_EQ (toggle.getBlockValue(), 0.0f);
}

TEST_F (Fixture, RejectedValueOfALockedParameterNeverReachesTheEngine)
{
    queue.setParameters ({ &level, &toggle, &mode }, someOwner);
    // Rate 0 switches ramps off, so 0.25 is in place after one drain, and a 0.9 that slipped
    // through would show at once in the checks.
    level.setSampleRate (0.0f);
    level.setValueNotifyingHost (0.25f);
    queue.processChangedParameters (32);

    for (auto* parameter : std::initializer_list<juce::RangedAudioParameter*> { &level, &toggle, &mode })
        dynamic_cast<halvane::ProcessorParameterBase*> (parameter)->setLocked (true);

    // The framework tells listeners the requested value even though setValue rejected it.
    level.setValueNotifyingHost (0.9f);
    toggle.setValueNotifyingHost (1.0f);
    mode.setValueNotifyingHost (1.0f);
    queue.processChangedParameters (32);

    EXPECT_FLOAT_EQ (level.getBlockValue(), 0.25f);
    EXPECT_EQ (toggle.getBlockValue(), 0.0f);
    EXPECT_EQ (mode.getBlockValue(), 0.0f);
}

TEST (MetaParameters, DifferOnlyInTheMetaFlag)
{
    MetaParameterBool unison { "Unison", "Unison", false, {}, {} };
    MetaParameterInt polyMode { "PolyMode", "PolyMode", 0, 2, 0, {}, {} };
    ParameterInt plain { "Plain", "Plain", 0, 2, 0, {}, {} };
    EXPECT_TRUE (unison.isMetaParameter());
    EXPECT_TRUE (polyMode.isMetaParameter());
    EXPECT_FALSE (plain.isMetaParameter());

    // setValue takes a normalised value, so 1.0 means the top of the range 0 to 2.
    polyMode.setValue (1.0f);
    EXPECT_EQ (polyMode.get(), 2);
}
