/*
 * Compares numeric scaling helpers with hand-picked values and with the standard library, at
 * ordinary inputs as well as at the ends: values out of range, an empty list, huge exponents and
 * NaN.
 */
#include "utils/ScalingHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace scaling = osmira::utils::scaling;

TEST (ScalingHelpers, SnapToNearestPicksTheCloserEntryAndTheUpperOnATie)
{
    // All entries are exact in binary, so 0.375 and 1.5 are true ties and have to go up, to 0.5
    // and 2.
    const std::vector<float> values { 0.125f, 0.25f, 0.5f, 1.0f, 2.0f };
    const std::pair<float, float> cases[] = {
        { -1.0f, 0.125f }, { 0.1f, 0.125f }, { 0.2f, 0.25f }, { 0.375f, 0.5f }, { 0.3f, 0.25f },
        { 0.74f, 0.5f }, { 0.76f, 1.0f }, { 1.5f, 2.0f }, { 9.0f, 2.0f }, { 1.0f, 1.0f },
    };
    for (const auto& [x, expected] : cases)
        EXPECT_EQ (scaling::snapToNearest (values, x), expected) << x;

    // With nothing to snap to, the input comes back.
    EXPECT_EQ (scaling::snapToNearest ({}, 3.0f), 3.0f);
}

TEST (ScalingHelpers, FastExpIsCloseAndAlwaysEnds)
{
    // Checking the quotient limits the relative error to 0.3 %, whatever the size of the result.
    for (float x = -10.0f; x <= 10.0f; x += 0.37f)
        EXPECT_NEAR (scaling::fastExp (x) / std::exp (x), 1.0f, 3.0e-3f) << x; // series with 0.333 for 1/3

    EXPECT_EQ (scaling::fastExp (0.0f), 1.0f);
    EXPECT_TRUE (std::isfinite (scaling::fastExp (1.0e30f)) || std::isinf (scaling::fastExp (1.0e30f)));
    EXPECT_GE (scaling::fastExp (-1.0e30f), 0.0f);
    EXPECT_TRUE (std::isnan (scaling::fastExp (NAN)));
}

TEST (ScalingHelpers, ApproximateLogIsCloseToTheTrueLogarithm)
{
    for (const float y : { 0.001f, 0.5f, 1.0f, 2.0f, 1250.0f, 1280000.0f })
        EXPECT_NEAR (scaling::approximateLog (y), std::log (y), 1.0e-4f) << y;

    // These pin the approximation itself: ln 1250 is about 7.130899, so an exact logarithm would
    // miss the first value by 2.6e-5 and fail.
    EXPECT_NEAR (scaling::approximateLog (1250.0f), 7.1309247f, 1.0e-5f);
    EXPECT_NEAR (scaling::approximateLog (16389.244f), 9.704440f, 1.0e-5f);
    EXPECT_NEAR (scaling::approximateLog (1280000.0f), 14.062397f, 1.0e-5f);
}

TEST (ScalingHelpers, LogRangeIsClampedAndInvertible)
{
    EXPECT_EQ (scaling::logRangeConvertTo0to1 (10.0f, 1000.0f, 1.0f), 0.0f);
    EXPECT_EQ (scaling::logRangeConvertTo0to1 (10.0f, 1000.0f, 5000.0f), 1.0f);
    // 100 lies halfway between 10 and 1000 on a log scale: ln 10 / ln 100 = 0.5.
    EXPECT_NEAR (scaling::logRangeConvertTo0to1 (10.0f, 1000.0f, 100.0f), 0.5f, 1.0e-6f);
    EXPECT_EQ (scaling::logRangeConvertFrom0to1 (10.0f, 1000.0f, -1.0f), 10.0f);
    EXPECT_EQ (scaling::logRangeConvertFrom0to1 (10.0f, 1000.0f, 2.0f), 1000.0f);
    EXPECT_NEAR (scaling::logRangeConvertFrom0to1 (10.0f, 1000.0f, 0.5f), 100.0f, 1.0e-3f);
}
