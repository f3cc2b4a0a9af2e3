/*
 * Pins the curves that turn knob positions from 0 to 127 into times and rates, and the inverse
 * curves that lead back. A LookupTable can be read in two ways: interpolate works on the
 * breakpoints themselves and can be compared exactly, while the call operator reads a table
 * sampled in advance and mostly needs a tolerance. Input outside a curve is held at its ends. The
 * inverse tables give 0 to 1, so the tests multiply by 127 before they go forward again.
 */
#include "parameters/ScalingCurves.h"

#include <gtest/gtest.h>

#include <cmath>

namespace scaling = osmira::utils::scaling;

namespace
{
// The sampled table interpolates between points 127/2047 apart: at a kink of the curve it may miss the
// breakpoint by up to half a sample step times the steeper slope.
float kinkTolerance (const std::vector<float>& outputs, const std::vector<float>& positions, size_t i)
{
    // Example: between 119 and 120 the LFO curve climbs from 25 to 28, a slope of 3, and the step
    // is 127 / 2047 = 0.062, so the tolerance at 120 is about 0.093.
    const auto step = (positions.back() - positions.front()) / 2047.0f;
    auto slope = 0.0f;
    if (i > 0)
        slope = std::max (slope, std::abs ((outputs[i] - outputs[i - 1]) / (positions[i] - positions[i - 1])));
    if (i + 1 < outputs.size())
        slope = std::max (slope, std::abs ((outputs[i + 1] - outputs[i]) / (positions[i + 1] - positions[i])));
    return 0.5f * step * slope + 1.0e-6f;
}
} // namespace

TEST (ScalingCurves, KnobPositionsAreTheThirtyThreeFixedPoints)
{
    // The next test reaches positions 119 and 120 by their indices 30 and 31, so the order and
    // number of these points matter there too.
    const auto& positions = scaling::getKnobPositions();
    ASSERT_EQ (positions.size(), 33u);
    EXPECT_EQ (positions[0], 0.0f);
    EXPECT_EQ (positions[1], 4.0f);
    EXPECT_EQ (positions[2], 7.0f);
    EXPECT_EQ (positions[3], 11.0f);
    EXPECT_EQ (positions[30], 119.0f);
    EXPECT_EQ (positions[31], 120.0f);
    EXPECT_EQ (positions[32], 127.0f);
}

TEST (ScalingCurves, EveryForwardCurveMeetsItsBreakpointsAndIsFlatFrom120)
{
    struct Case
    {
        const LookupTable<float, float>& table;
        float atZero, at119, top;
    };

    const Case cases[] = {
        { scaling::filterAttackTable, 0.001f, 26.0f, 27.0f },
        { scaling::filterDecayReleaseTable, 0.001f, 29.0f, 30.0f },
        { scaling::ampAttackTable, 0.001f, 28.5f, 29.0f },
        { scaling::ampDecayReleaseTable, 0.001f, 23.0f, 23.5f },
        { scaling::lfoRateTable, 0.04762f, 25.0f, 28.0f },
    };

    for (const auto& c : cases)
    {
        const auto& outputs = c.table.getOutputs();
        const auto& positions = c.table.getBreakpoints();
        ASSERT_EQ (outputs.size(), 33u);

        for (size_t i = 0; i < outputs.size(); ++i)
        {
            EXPECT_EQ (c.table.interpolate (positions[i]), outputs[i]);
            EXPECT_NEAR (c.table (positions[i]), outputs[i], kinkTolerance (outputs, positions, i)) << positions[i];
        }

        EXPECT_FLOAT_EQ (c.table (0.0f), c.atZero);
        EXPECT_NEAR (c.table (119.0f), c.at119, kinkTolerance (outputs, positions, 30));
        EXPECT_NEAR (c.table (120.0f), c.top, kinkTolerance (outputs, positions, 31));
        for (const float position : { 121.0f, 123.5f, 127.0f, 500.0f })
            EXPECT_FLOAT_EQ (c.table (position), c.top) << position;
        EXPECT_FLOAT_EQ (c.table (-3.0f), c.atZero);
    }
}

TEST (ScalingCurves, FilterDecayStaysAtOneMillisecondUpToPosition7)
{
    // The curve holds 0.001 at its first three points, 0, 4 and 7, and climbs after that. Position
    // 7 is asked only of the exact reading, because the sampled table may already cut the corner
    // there.
    for (const float position : { 0.0f, 2.0f, 4.0f, 6.0f, 7.0f })
        EXPECT_EQ (scaling::filterDecayReleaseTable.interpolate (position), 0.001f) << position;
    for (const float position : { 0.0f, 2.0f, 4.0f, 6.0f })
        EXPECT_FLOAT_EQ (scaling::filterDecayReleaseTable (position), 0.001f) << position;
    EXPECT_GT (scaling::filterDecayReleaseTable (9.0f), 0.001f);
}

TEST (ScalingCurves, InverseLfoTableUsesItsOwnValueAt75)
{
    // Between 2.273 Hz (position 71) and 2.941 Hz (position 75) the inverse is linear.
    const auto expectedPosition = 71.0f + 4.0f * (2.55f - 2.273f) / (2.941f - 2.273f);
    EXPECT_NEAR (scaling::lfoRateInverseTable (2.55f) * 127.0f, expectedPosition, 0.02f);
    // The share of the way is 0.277 / 0.668 = 0.415, so the position is 71 + 4 * 0.415 = 72.66.
    // The forward curve does not hold 2.941 at 75, which is why the way back ends lower, at 2.39.
    EXPECT_NEAR (expectedPosition, 72.66f, 0.01f);

    // The forward text of that position no longer reads 2.55 Hz.
    EXPECT_NEAR (scaling::lfoRateTable (expectedPosition), 2.39f, 0.01f);

    // At other breakpoints the two exact curves agree; the sampled tables within their grid (28 Hz / 2047).
    for (const float hz : { 2.273f, 3.2f, 0.1f, 16.0f })
    {
        EXPECT_NEAR (scaling::lfoRateTable.interpolate (scaling::lfoRateInverseTable.interpolate (hz) * 127.0f), hz, 1.0e-5f) << hz;
        EXPECT_NEAR (scaling::lfoRateTable (scaling::lfoRateInverseTable (hz) * 127.0f), hz, 0.02f) << hz;
    }

    // The repeated top value maps to the first of its positions.
    EXPECT_NEAR (scaling::lfoRateInverseTable (28.0f), 120.0f / 127.0f, 1.0e-4f);
    EXPECT_NEAR (scaling::lfoRateInverseTable (100.0f), 120.0f / 127.0f, 1.0e-4f);
    EXPECT_EQ (scaling::lfoRateInverseTable.interpolate (28.0f), 120.0f / 127.0f);
}

TEST (ScalingCurves, GlideTimeFollowsItsCurveAndClampsItsInput)
{
    EXPECT_EQ (scaling::getGlideTimeFromValue (0.0f), 0.0f);
    EXPECT_NEAR (scaling::getGlideTimeFromValue (23.0f / 127.0f), 0.0025f, 2.0e-5f);
    EXPECT_NEAR (scaling::getGlideTimeFromValue (120.0f / 127.0f), 5.0f, 0.02f);
    EXPECT_EQ (scaling::glideTimeTable.interpolate (120.0f), 5.0f);
    EXPECT_FLOAT_EQ (scaling::getGlideTimeFromValue (1.0f), 5.0f);
    EXPECT_FLOAT_EQ (scaling::getGlideTimeFromValue (7.0f), 5.0f);
    EXPECT_EQ (scaling::getGlideTimeFromValue (-1.0f), 0.0f);
    // NaN is neither below nor above a limit, so a clamp made of two comparisons would pass it on.
    // It has to come out as 0 all the same.
    EXPECT_EQ (scaling::getGlideTimeFromValue (NAN), 0.0f);

    EXPECT_NEAR (scaling::glideTimeInverseTable (5.0f), 120.0f / 127.0f, 1.0e-4f);
    EXPECT_NEAR (scaling::glideTimeInverseTable (9.0f), 120.0f / 127.0f, 1.0e-4f);
    EXPECT_NEAR (scaling::glideTimeInverseTable (0.354f), 93.0f / 127.0f, 2.0e-3f);
}

TEST (LookupTable, IntegerBreakpointsTruncateTheInput)
{
    const LookupTable<float, unsigned long long> table ({ 0.0f, 1.0f, 3.0f }, { 0ull, 10000ull, 20000ull }, 0.0f, 20000.0f);
    // 5000 / 10000 is 0.5 of the first segment; untruncated it would be 0.50009 and the exact
    // comparison would fail. 15000 is halfway through the second segment, 1 + 0.5 * 2 = 2.
    EXPECT_EQ (table.interpolate (5000.9f), 0.5f); // 5000.9 is read as 5000
    EXPECT_EQ (table.interpolate (15000.0f), 2.0f);
    EXPECT_EQ (table.interpolate (20000.0f), 3.0f);
    EXPECT_NEAR (table (15000.0f), 2.0f, 1.0e-3f);
    // Converting -5 to an unsigned type is undefined, so the input has to be limited to the
    // table's range first.
    EXPECT_NEAR (table (-5.0f), 0.0f, 1.0e-6f);
}

TEST (LookupTable, CopiesEvaluateLikeTheOriginal)
{
    // A constant curve gives 2 at any position, so even the sampled reading can be compared
    // exactly.
    const auto original = scaling::makeVelocityLookupTable (std::vector<float> (33, 2.0f));
    const auto copy = original;
    EXPECT_EQ (copy (64.0f), 2.0f);
    EXPECT_EQ (copy (64.0f), original (64.0f));
}
