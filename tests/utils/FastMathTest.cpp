/*
 * Checks the approximate power functions against known values and the standard library, first for
 * accuracy over ordinary exponents, then for huge, infinite and NaN ones. Small integer exponents
 * must come out exact, while fractional ones only have to stay within a tolerance.
 */
#include "utils/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>

using osmira::fastExp2;
using osmira::fastPow;

TEST (FastMath, Exp2IsExactAtZeroAndCloseToTheTruePowerElsewhere)
{
    EXPECT_EQ (fastExp2 (0.0f), 1.0f);
    // The tolerance is scaled by the expected value, so this check and the next allow the same
    // relative error of 1e-4.
    EXPECT_NEAR (fastExp2 (1.0f), 2.0f, 2.0f * 1.0e-4f);
    EXPECT_NEAR (fastExp2 (-1.0f), 0.5f, 0.5f * 1.0e-4f);

    // The truncated series is worst near a fraction of +-1: about 1.7e-4, a third of a cent in pitch.
    for (float x = -12.0f; x <= 12.0f; x += 0.0137f)
        EXPECT_NEAR (fastExp2 (x) / std::exp2 (x), 1.0f, 2.0e-4f) << x;
}

TEST (FastMath, PowUsesExactSquaringForIntegerExponents)
{
    EXPECT_EQ (fastPow (2.0f, 3.0f), 8.0f);
    EXPECT_EQ (fastPow (3.0f, 0.0f), 1.0f);
    EXPECT_EQ (fastPow (1.5f, 2.0f), 2.25f);
    EXPECT_NEAR (fastPow (1280000.0f, 0.5f), 1131.37f, 1131.37f * 1.0e-3f);
    EXPECT_NEAR (fastPow (16389.244f, 0.25f), std::pow (16389.244f, 0.25f), 0.01f);
}

TEST (FastMath, EveryInputTerminatesWithAFiniteOrPropagatedResult)
{
    for (const float exponent : { -5.0f, -0.5f, 1.0e9f, -1.0e9f, INFINITY, -INFINITY })
        EXPECT_FALSE (std::isnan (fastPow (2.0f, exponent))) << exponent;

    EXPECT_EQ (fastExp2 (-INFINITY), 0.0f);
    EXPECT_TRUE (std::isinf (fastExp2 (INFINITY)));
    EXPECT_TRUE (std::isnan (fastPow (2.0f, NAN)));
}
