#include "xmod/LfoCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace osmira::xmod;

namespace
{
constexpr float rate = 48000.0f;

void prepare (LfoCore& core, int type, float cycle = 1.0f)
{
    core.setSampleRate (rate);
    core.setCycleTime (cycle);
    core.makeLfoOsc (type);
}
} // namespace

TEST (LfoCore, ReplacingTheWaveformKeepsThePhase)
{
    LfoCore core;
    prepare (core, LfoCore::saw);
    core.advance (12000);
    EXPECT_NEAR (core.getValue(), -0.5f, 1.0e-4f);

    for (const auto type : { LfoCore::square, LfoCore::steppedPhase, LfoCore::redNoise, LfoCore::sine })
    {
        core.makeLfoOsc (type);
        EXPECT_EQ (core.getType(), type);
        EXPECT_NEAR (core.getPhase(), 0.25, 1.0e-9) << type;
        EXPECT_EQ (core.getCycleTime(), 1.0f);
    }

    EXPECT_NEAR (core.getValue(), 1.0f, 1.0e-4f); // the sine at a quarter cycle
    core.makeLfoOsc (99);
    EXPECT_EQ (core.getType(), LfoCore::sine);
}

TEST (LfoCore, ShapeSettingsSurviveAShapeChange)
{
    LfoCore core;
    prepare (core, LfoCore::steppedPhase);
    core.setOscParameter (1, 1.0f);
    core.makeLfoOsc (LfoCore::sine);
    core.makeLfoOsc (LfoCore::steppedPhase);
    const auto& stepped = dynamic_cast<const halvane::varn::dsp::LfoOscNPhase&> (core.getOsc());
    EXPECT_EQ (stepped.getStepCount(), 8);
}

// A smoothing time of 1/10 cycle: the square's jump becomes a fall whose remaining distance is
// 2^-5.75 (1.9 %) after that time.
TEST (LfoCore, SmoothingTurnsASquareJumpIntoAnExponentialFall)
{
    LfoCore core;
    prepare (core, LfoCore::square);
    core.setSmoothing (0.1f);
    EXPECT_EQ (core.getValue(), 1.0f);

    core.advance (24000 - 32);
    EXPECT_NEAR (core.getValue(), 1.0f, 1.0e-4f);
    core.advance (64); // past the jump
    EXPECT_GT (core.getValue(), 0.9f);

    core.advance (4800 - 32);
    EXPECT_NEAR (core.getValue(), -1.0f + 2.0f * std::exp2 (-5.75f), 0.01f);

    core.setSmoothing (0.0f);
    EXPECT_EQ (core.getValue(), -1.0f);
}

// Blocks of 32 samples hold the same values as a sample-by-sample run: the hold is taken at the sample
// where its clock wraps, not at the end of the block.
TEST (LfoCore, SplitAdvanceHoldsTheValueAtTheWrapInsideTheBlock)
{
    LfoCore perSample, blockWise;
    prepare (perSample, LfoCore::saw);
    prepare (blockWise, LfoCore::saw);
    perSample.setSampleAndHold (0.3f);
    blockWise.setSampleAndHold (0.3f);

    auto changes = 0;
    auto last = blockWise.getValue();
    for (int block = 0; block < 29 * 4800 / 32; ++block)
    {
        for (int i = 0; i < 32; ++i)
            perSample.advanceSplit (1);
        blockWise.advanceSplit (32);
        ASSERT_NEAR (blockWise.getValue(), perSample.getValue(), 1.0e-4f) << block;
        changes += blockWise.getValue() != last ? 1 : 0;
        last = blockWise.getValue();
    }

    EXPECT_EQ (changes, 9); // 2.9 s of holds 0.3 s long
}
