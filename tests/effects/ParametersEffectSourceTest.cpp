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
