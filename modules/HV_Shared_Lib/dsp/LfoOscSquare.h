#pragma once

#include "HV_Shared_Lib/dsp/LfoOscPhasor.h"

namespace halvane::varn::dsp
{
/** Bipolar square: +1 for the first half cycle, -1 for the second. */
class LfoOscSquare : public LfoOscPhasor
{
public:
    float getValue() const noexcept override { return phase < 0.5 ? 1.0f : -1.0f; }
};
} // namespace halvane::varn::dsp
