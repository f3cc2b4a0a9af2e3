#pragma once

#include "HV_Shared_Lib/utils/ApproximatelyEqual.h"

namespace halvane
{
/** A one-pole smoother: value moves by coefficient x (target - value) per step. */
struct OnePole
{
    float value = 0.0f;
    float coefficient = 1.0f;
};

/** One smoothing step towards x; skipped once the value approximately equals x (no denormal tail). */
inline float onePoleStep (OnePole& state, float x) noexcept
{
    if (! halvane::approximatelyEqual (x, state.value))
        state.value += (x - state.value) * state.coefficient;

    return state.value;
}
} // namespace halvane
