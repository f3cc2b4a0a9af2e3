#pragma once

#include "HV_Shared_Lib/dsp/LfoOscPhasor.h"

namespace halvane::varn::dsp
{
/** Rising ramp from -1 to +1 over the cycle. */
class LfoOscSaw : public LfoOscPhasor
{
public:
    float getValue() const noexcept override { return static_cast<float> (2.0 * phase - 1.0); }
};
} // namespace halvane::varn::dsp
