/*
 * Checks the LFO shapes at 48 kHz: their ranges, their values at known phases, how the noises step
 * and reset, and when the stepped and random shapes act. An oscillator is given a sample rate and
 * cycle time, advanced by a number of samples, and then read with getValue. render repeats the
 * last two steps to collect a series, while the timing tests advance by exact counts to stand just
 * before and just after an event.
 */
#include "HV_Shared_Lib/dsp/LfoOscChaosin.h"
#include "HV_Shared_Lib/dsp/LfoOscHalfCos.h"
#include "HV_Shared_Lib/dsp/LfoOscNoiseBrown.h"
#include "HV_Shared_Lib/dsp/LfoOscNoiseRed.h"
#include "HV_Shared_Lib/dsp/LfoOscNoiseWhite.h"
#include "HV_Shared_Lib/dsp/LfoOscNPhase.h"
#include "HV_Shared_Lib/dsp/LfoOscSaw.h"
#include "HV_Shared_Lib/dsp/LfoOscSin.h"
#include "HV_Shared_Lib/dsp/LfoOscSquare.h"
#include "HV_Shared_Lib/dsp/LfoOscTriangle.h"
#include "HV_Shared_Lib/dsp/LfoOscUnipolarSqr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace halvane::varn::dsp;

namespace
{
// Sample counts in the tests, such as 47990 and 31999, are worked out for this rate and must
// change with it.
constexpr float rate = 48000.0f;

// Returns one value per block, not per sample, so blockSize sets how finely the shape is seen. It
// does not call reset, so a caller that needs the first state must do so.
std::vector<float> render (LfoOscInterface& osc, float cycle, int blocks, int blockSize = 32)
{
    osc.setSampleRate (rate);
    osc.setCycleTime (cycle);
    std::vector<float> values;
    for (int i = 0; i < blocks; ++i)
    {
        osc.advance (blockSize);
        values.push_back (osc.getValue());
    }
    return values;
}

// A measure of roughness: the smaller, the smoother. It needs at least two values, since a single
// one would divide zero by zero.
double meanAbsoluteStep (const std::vector<float>& values)
{
    double sum = 0.0;
    for (size_t i = 1; i < values.size(); ++i)
        sum += std::abs (values[i] - values[i - 1]);
    return sum / (double) (values.size() - 1);
}
} // namespace

TEST (LfoOsc, EveryShapeStaysInItsRangeAndReachesItsEnds)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<LfoOscInterface>()> make;
        float low, high;
        bool reachesEnds = true;
    };
    const Case cases[] {
        { "sine", [] { return std::make_unique<LfoOscSin>(); }, -1.0f, 1.0f },
        { "triangle", [] { return std::make_unique<LfoOscTriangle>(); }, -1.0f, 1.0f },
        { "square", [] { return std::make_unique<LfoOscSquare>(); }, -1.0f, 1.0f },
        { "saw", [] { return std::make_unique<LfoOscSaw>(); }, -1.0f, 1.0f },
        { "half cosine", [] { return std::make_unique<LfoOscHalfCos>(); }, -1.0f, 1.0f },
        { "unipolar square", [] { return std::make_unique<LfoOscUnipolarSqr>(); }, 0.0f, 1.0f },
        { "white noise", [] { return std::make_unique<LfoOscNoiseWhite>(); }, -1.0f, 1.0f },
        // Two steps, one per cycle: the step adds half a cycle just when the slow phase passes its middle,
        // so only the upper half of the sine is heard.
        { "stepped phase", [] { return std::make_unique<LfoOscNPhase>(); }, 0.0f, 1.0f },
        { "random sine", [] { return std::make_unique<LfoOscChaosin>(); }, -1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        auto osc = c.make();
        // Four seconds give 6000 values over 16 cycles. One cycle is 12000 samples or 375 values,
        // so a saw moves by about 0.005 per value, fine enough to land within the 0.05 allowed at
        // each end.
        const auto values = render (*osc, 0.25f, 48000 * 4 / 32);
        const auto [low, high] = std::minmax_element (values.begin(), values.end());
        EXPECT_GE (*low, c.low) << c.name;
        EXPECT_LE (*high, c.high) << c.name;
        EXPECT_LT (*low, c.low + 0.05f) << c.name;
        EXPECT_GT (*high, c.high - 0.05f) << c.name;
    }
}

TEST (LfoOsc, ShapesHaveTheirValuesAtKeyPhases)
{
    struct Case { const char* name; std::unique_ptr<LfoOscInterface> osc; double phase; float expected; float tolerance = 2.0e-3f; };
    // The saw follows 2 * phase - 1, so 3/4 gives 0.5, and the half cosine follows -cos (pi *
    // phase), about -0.707 at 1/4. The squares switch at exactly 0.5, which already belongs to the
    // second half.
    Case cases[] {
        { "sine at 1/4", std::make_unique<LfoOscSin>(), 0.25, 1.0f },
        { "sine at 3/4", std::make_unique<LfoOscSin>(), 0.75, -1.0f },
        { "sine at 1/2", std::make_unique<LfoOscSin>(), 0.5, 0.0f },
        { "triangle at 0", std::make_unique<LfoOscTriangle>(), 0.0, 1.0f },
        { "triangle at 1/2", std::make_unique<LfoOscTriangle>(), 0.5, -1.0f },
        { "saw at 0", std::make_unique<LfoOscSaw>(), 0.0, -1.0f },
        { "saw at 3/4", std::make_unique<LfoOscSaw>(), 0.75, 0.5f },
        { "half cosine at 0", std::make_unique<LfoOscHalfCos>(), 0.0, -1.0f },
        { "half cosine at 1/2", std::make_unique<LfoOscHalfCos>(), 0.5, 0.0f },
        { "half cosine at 1/4", std::make_unique<LfoOscHalfCos>(), 0.25, (float) -std::cos (3.14159265 * 0.25), 0.015f },
        { "square at 0.49", std::make_unique<LfoOscSquare>(), 0.49, 1.0f },
        { "square at 0.5", std::make_unique<LfoOscSquare>(), 0.5, -1.0f },
        { "unipolar square at 0.5", std::make_unique<LfoOscUnipolarSqr>(), 0.5, 0.0f },
    };

    for (auto& c : cases)
    {
        // setPhase must update the value by itself, with no rate, cycle time or advance, and the
        // phase must read back exactly.
        c.osc->setPhase (c.phase);
        EXPECT_NEAR (c.osc->getValue(), c.expected, c.tolerance) << c.name;
        EXPECT_EQ (c.osc->getPhase(), c.phase) << c.name;
    }
}

TEST (LfoOsc, FilteredNoisesStepEvery256SamplesAndTheTwoPoleOneIsSmoother)
{
    LfoOscNoiseBrown brown;
    brown.setSampleRate (rate);
    brown.setCycleTime (0.1f);
    // The sample count carries over between calls: 255 samples leave the first step pending and
    // one more completes it.
    brown.advance (255);
    EXPECT_EQ (brown.getValue(), 0.0f);
    brown.advance (1);
    EXPECT_NE (brown.getValue(), 0.0f);

    // Both from seed 1: the second stage filters the very same noise again.
    LfoOscNoiseBrown onePole;
    LfoOscNoiseRed twoPole;
    onePole.reset();
    // Blocks of 256 samples give one filter step per value. Shorter blocks would repeat values and
    // lower the mean step.
    const auto one = render (onePole, 0.1f, 20000, 256);
    const auto two = render (twoPole, 0.1f, 20000, 256);
    EXPECT_LT (meanAbsoluteStep (two), 0.5 * meanAbsoluteStep (one));

    for (const auto* values : { &one, &two })
    {
        EXPECT_TRUE (std::all_of (values->begin(), values->end(), [] (float v) { return std::isfinite (v) && std::abs (v) < 10.0f; }));
        EXPECT_GT (*std::max_element (values->begin(), values->end()) - *std::min_element (values->begin(), values->end()), 0.1f);
    }
}

TEST (LfoOsc, WhiteNoiseDrawsOneValuePerAdvanceAndResetsToItsFirstState)
{
    LfoOscNoiseWhite noise;
    noise.reset();
    EXPECT_EQ (noise.getValue(), 0.0f);
    noise.advance (1);
    const auto first = noise.getValue();
    noise.advance (1000);
    EXPECT_NE (noise.getValue(), first);
    noise.reset();
    // Seven samples in one call give the first value again, not the seventh, so a call draws once
    // whatever its length.
    noise.advance (7);
    EXPECT_EQ (noise.getValue(), first);
}

// N = 4 steps (parameter 1 = 1/3), one step per cycle (parameter 0 = 0): the sine runs at a quarter
// of the cycle rate and jumps by a quarter cycle at each whole cycle.
TEST (LfoOsc, SteppedPhaseJumpsByOneStepPerCycle)
{
    LfoOscNPhase osc;
    EXPECT_TRUE (osc.isParameterIndexValid (1));
    EXPECT_FALSE (osc.isParameterIndexValid (2));
    osc.setSampleRate (rate);
    osc.setCycleTime (1.0f);
    osc.setParameter (1, 1.0f / 3.0f);
    ASSERT_EQ (osc.getStepCount(), 4);
    osc.setPhase (0.0);

    // The sine's phase is now 47990 / 192000, about 0.24995. The next 20 samples cross the end of
    // the cycle at 48000, and the added step puts the phase at about 0.50005, where the sine is
    // close to 0.
    osc.advance (47990);
    EXPECT_NEAR (osc.getValue(), 1.0f, 1.0e-3f); // phase just below 1/4, no step yet
    osc.advance (20);
    EXPECT_NEAR (osc.getValue(), 0.0f, 2.0e-3f); // phase 1/4 plus one step of 1/4

    // The tested counts fit 2 + 6 * parameter: 1/3 gives 4, 1 gives 8 and 0 gives 2.
    osc.setParameter (1, 1.0f);
    EXPECT_EQ (osc.getStepCount(), 8);
    osc.setParameter (1, 0.0f);
    EXPECT_EQ (osc.getStepCount(), 2);
}

TEST (LfoOsc, RandomSineWaitsTwoThirdsOfACycleBeforeItsFirstEvent)
{
    LfoOscChaosin osc;
    osc.setSampleRate (rate);
    osc.setCycleTime (1.0f);
    // Two thirds of 48000 is 32000, so this stops one sample short. Until then the output is the
    // plain sine, here at phase 31999 / 48000.
    osc.advance (31999);
    EXPECT_FALSE (osc.isEventActive());
    EXPECT_NEAR (osc.getValue(), LfoOscSin::sineOf (31999.0 / rate), 1.0e-6f);
    osc.advance (1);
    EXPECT_TRUE (osc.isEventActive());

    // Over many events the phase is pushed away from the plain sine and back.
    auto pushed = 0;
    // One minute, or 60 cycles, in 90000 blocks. pushed counts blocks with a noticeable offset,
    // not events, and the ASSERT ends the test at the first value out of range.
    for (int i = 0; i < 48000 * 60 / 32; ++i)
    {
        osc.advance (32);
        pushed += std::abs (osc.getOffset()) > 0.01f ? 1 : 0;
        ASSERT_LE (std::abs (osc.getValue()), 1.0f);
    }
    EXPECT_GT (pushed, 100);

    osc.reset();
    EXPECT_FALSE (osc.isEventActive());
    EXPECT_EQ (osc.getOffset(), 0.0f);
}
