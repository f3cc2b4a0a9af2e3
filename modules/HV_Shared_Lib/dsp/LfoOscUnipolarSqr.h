#pragma once

#include "HV_Shared_Lib/dsp/LfoOscPhasor.h"

namespace halvane::varn::dsp
{
/** Unipolar square: 1 for the first half cycle, 0 for the second. */
class LfoOscUnipolarSqr : public LfoOscPhasor
{
public:
    float getValue() const noexcept override { return phase < 0.5 ? 1.0f : 0.0f; }
};
} // namespace halvane::varn::dsp
