#include "../parameters/ParameterModelFixture.h"
#include "EffectTestSupport.h"

#include "effects/EffectChain.h"

#include <gtest/gtest.h>

namespace osmira::dsp::test
{
namespace
{
struct ModelFixture : ::testing::Test
{
    osmira::test::ParameterModel model;
    ParametersEffectSource source { model.parameters };

    /** Drains the change queue long enough for every smoothed value to arrive. */
    void settle()
    {
        for (int block = 0; block < 200; ++block)
            model.parameters.processChangedParameters (32);
    }
};
} // namespace

TEST_F (ModelFixture, EveryEffectSettingAndSwitchIsFound)
{
    for (const auto& range : effectSettingRanges)
        EXPECT_TRUE (source.findBlockValue (range.id).exists()) << range.id;
    for (const auto* id : { "FxSlot1", "FxSlot2", "FxSlot1EnableA", "FxSlot1EnableB", "FxSlot2EnableA", "FxSlot2EnableB",
                            "FxDelayEnableA", "FxDelayEnableB", "FxReverbEnableA", "FxReverbEnableB" })
        EXPECT_TRUE (source.findBlockValue (id).exists()) << id;
    EXPECT_FALSE (source.findBlockValue ("NoSuchEffectSetting").exists());
}

TEST_F (ModelFixture, ChainOnTheModelFollowsItsValues)
{
    model.parameters.setParameterValue ("FxDelayEnableA", 1.0f);
    model.parameters.setParameterValue ("DelayLevel", 1.0f);
    model.parameters.setParameterValue ("DelayTimeL", 0.25f);
    model.parameters.prepareToPlay (48000.0);
    settle();
    EXPECT_FLOAT_EQ (source.findBlockValue ("DelayTimeL").get(), 0.25f);

    EffectChain chain (model.parameters, model.tempo, 1);
    chain.prepare (makeSpec (48000.0));
    auto buffer = makeImpulse (16000);
    for (int start = 0; start < buffer.getNumSamples(); start += 32)
        chain.process (buffer, start, std::min (32, buffer.getNumSamples() - start));
    EXPECT_EQ (peakIndex (buffer, 0, 1, 16000), 12000);
}

// A binding on the model compares values only when a drain may have changed them, and still sees every
// change: a first update after binding, a change drained between updates, none without a change.
TEST_F (ModelFixture, BindingOnTheModelSeesEveryDrainedChangeAndOnlyThose)
{
    model.parameters.setParameterValue ("DelayFb", 0.3f);
    model.parameters.prepareToPlay (48000.0);
    settle();

    ParameterBinding binding;
    binding.bind (source, "DelayFb");
    std::vector<float> delivered;
    binding.onChange = [&] (float v) { delivered.push_back (v); };

    binding.update(); // the first comparison happens whatever the version
    ASSERT_EQ (delivered.size(), 1u);
    EXPECT_NEAR (delivered.back(), 0.3f, 1.0e-4f);

    for (int block = 0; block < 5; ++block)
    {
        model.parameters.processChangedParameters (32);
        binding.update();
    }
    EXPECT_EQ (delivered.size(), 1u);

    model.parameters.setParameterValue ("DelayFb", 0.7f);
    settle();
    binding.update();
    ASSERT_EQ (delivered.size(), 2u);
    EXPECT_NEAR (delivered.back(), 0.7f, 1.0e-4f);

    binding.apply(); // prepare and reset hand the value on again
    binding.update();
    EXPECT_EQ (delivered.size(), 3u);
}

// With the delay switched off and the layer silent the chain sleeps; a delay time changed meanwhile is
// the one heard once the delay is switched on.
TEST_F (ModelFixture, SettingChangedWhileTheDelayIsOffTakesEffectWhenItIsSwitchedOn)
{
    model.parameters.setParameterValue ("DelayLevel", 1.0f);
    model.parameters.setParameterValue ("DelayTimeL", 0.25f);
    model.parameters.prepareToPlay (48000.0);
    settle();

    EffectChain chain (model.parameters, model.tempo, 1);
    chain.prepare (makeSpec (48000.0));
    juce::AudioBuffer<float> silence (2, 32);
    for (int block = 0; block < 200; ++block)
    {
        silence.clear();
        model.parameters.processChangedParameters (32);
        chain.process (silence, 0, 32);
    }
    EXPECT_TRUE (chain.isDelayAsleep());

    model.parameters.setParameterValue ("DelayTimeL", 0.125f);
    for (int block = 0; block < 200; ++block)
    {
        silence.clear();
        model.parameters.processChangedParameters (32);
        chain.process (silence, 0, 32);
    }
    model.parameters.setParameterValue ("FxDelayEnableA", 1.0f);
    settle();

    auto buffer = makeImpulse (16000);
    for (int start = 0; start < buffer.getNumSamples(); start += 32)
        chain.process (buffer, start, std::min (32, buffer.getNumSamples() - start));
    EXPECT_EQ (peakIndex (buffer, 0, 1, 16000), 6000);
}

// The delay's tail follows a time lengthened while it sleeps: an impulse afterwards still gets its echo
// at the new time, long after the old tail would have put the delay back to sleep.
TEST_F (ModelFixture, DelayLengthenedWhileAsleepKeepsItsEchoAtTheNewTime)
{
    model.parameters.setParameterValue ("FxDelayEnableA", 1.0f);
    model.parameters.setParameterValue ("DelayLevel", 1.0f);
    model.parameters.setParameterValue ("DelayTimeL", 0.05f);
    model.parameters.setParameterValue ("DelayTimeR", 0.05f);
    model.parameters.prepareToPlay (48000.0);
    settle();

    EffectChain chain (model.parameters, model.tempo, 1);
    chain.prepare (makeSpec (48000.0));
    juce::AudioBuffer<float> silence (2, 32);
    const auto runSilence = [&] (int blocks)
    {
        for (int block = 0; block < blocks; ++block)
        {
            silence.clear();
            model.parameters.processChangedParameters (32);
            chain.process (silence, 0, 32);
        }
    };
    runSilence (400);
    ASSERT_TRUE (chain.isDelayAsleep());

    model.parameters.setParameterValue ("DelayTimeL", 0.75f);
    model.parameters.setParameterValue ("DelayTimeR", 0.75f);
    runSilence (400);

    auto buffer = makeImpulse (48000);
    for (int start = 0; start < buffer.getNumSamples(); start += 32)
    {
        model.parameters.processChangedParameters (32);
        chain.process (buffer, start, std::min (32, buffer.getNumSamples() - start));
    }
    EXPECT_EQ (peakIndex (buffer, 0, 1, 48000), 36000);
}

TEST_F (ModelFixture, ChoosingAReverbPresetSetsTheModelsParameters)
{
    EffectChain chain (model.parameters, model.tempo, 1);
    model.instanceSettings.setProperty ("reverbPreset", 4, nullptr); // Huge
    EXPECT_NEAR (model.parameters.getParameterValue ("ReverbDecay"), 0.98f, 0.005f);
    EXPECT_NEAR (model.parameters.getParameterValue ("ReverbSize"), 0.35f, 0.005f);

    chain.setReverbLoading (true);
    model.instanceSettings.setProperty ("reverbPreset", 0, nullptr);
    EXPECT_NEAR (model.parameters.getParameterValue ("ReverbDecay"), 0.98f, 0.005f);
}
} // namespace osmira::dsp::test
