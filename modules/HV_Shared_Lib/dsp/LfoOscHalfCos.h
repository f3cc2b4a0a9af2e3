#pragma once

#include "HV_Shared_Lib/dsp/LfoOscPhasor.h"

namespace halvane::varn::dsp
{
/** A smooth rise from -1 to +1 over the cycle (following -cos(pi × phase)), then a jump back. */
class LfoOscHalfCos : public LfoOscPhasor
{
public:
    float getValue() const noexcept override
    {
        return static_cast<float> (phase >= 0.5 ? rise (phase - 0.5) : -rise (0.5 - phase));
    }

private:
    /** 0 at u = 0, 1 at u = 1/2. */
    static double rise (double u) noexcept
    {
        return u * (3.141592653589793 - u * (0.5663706143591725 + 3.4336293856408275 * u));
    }
};
} // namespace halvane::varn::dsp
