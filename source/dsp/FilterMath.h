#pragma once

#include "dsp/Float4.h"

#include <algorithm>
#include <cmath>

namespace osmira::dsp
{
/** tanh by a 7th-order continued-fraction (Lambert) approximant, within 1e-4 of the true value and
    never above 1 in magnitude. Branch-free apart from the clamp, so it vectorises across voices. */
inline float fastTanh (float x) noexcept
{
    // std::min/max compile to single min/max instructions (std::fmin/fmax are library calls in a
    // strict floating-point build); no branch, as audio crosses zero unpredictably.
    x = std::max (-4.97f, std::min (4.97f, x));
    const auto x2 = x * x;
    return x * (135135.0f + x2 * (17325.0f + x2 * (378.0f + x2)))
         / (135135.0f + x2 * (62370.0f + x2 * (3150.0f + x2 * 28.0f)));
}

/** tan by a [5/4] Pade approximant, within 2e-8 relative of the true value for |x| <= pi/4 (the
    largest warped angle either filter model allows). */
inline float fastTan (float x) noexcept
{
    const auto x2 = x * x;
    return x * (945.0f + x2 * (-105.0f + x2)) / (945.0f + x2 * (-420.0f + x2 * 15.0f));
}

/** fastTan on four values, the same operations in the same order. */
inline Float4 fastTan (Float4 x) noexcept
{
    const auto x2 = x * x;
    return x * (Float4::fill (945.0f) + x2 * (Float4::fill (-105.0f) + x2)) / (Float4::fill (945.0f) + x2 * (Float4::fill (-420.0f) + x2 * Float4::fill (15.0f)));
}

/** x scaled by 1 + a above 0 and by 1 - a below (the asymmetric stages), without a branch. */
inline float asymmetric (float x, float a) noexcept
{
    return x * (1.0f + std::copysign (a, x));
}

/** The 5 Hz DC blocker at the end of both filter models (state and coefficient at the high rate). */
struct OutputHighPass
{
    float previous = 0.0f;
    float state = 0.0f;

    float process (float x, float coefficient) noexcept
    {
        state = coefficient * state + (x - previous);
        previous = x;
        return state;
    }
};
} // namespace osmira::dsp
