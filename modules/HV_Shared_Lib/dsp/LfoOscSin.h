#pragma once

#include "HV_Shared_Lib/dsp/LfoOscPhasor.h"

namespace halvane::varn::dsp
{
/** Sine from one cubic per quarter cycle: exact at 0, 1/4, 1/2 and 3/4 with zero slope at the peaks. */
class LfoOscSin : public LfoOscPhasor
{
public:
    float getValue() const noexcept override { return sineOf (phase); }

    /** The sine of a phase 0..1 (one cycle). Pure, any thread. */
    static float sineOf (double p) noexcept
    {
        if (p < 0.25) return static_cast<float> (quarter (p));
        if (p < 0.5)  return static_cast<float> (quarter (0.5 - p));
        if (p < 0.75) return static_cast<float> (-quarter (p - 0.5));
        return static_cast<float> (-quarter (1.0 - p));
    }

private:
    static double quarter (double t) noexcept
    {
        return t * (6.283185307179586 - t * (2.26548245743669 + 27.46903508512662 * t));
    }
};
} // namespace halvane::varn::dsp
