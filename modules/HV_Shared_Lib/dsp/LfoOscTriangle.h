#pragma once

#include "HV_Shared_Lib/dsp/LfoOscPhasor.h"

#include <cmath>

namespace halvane::varn::dsp
{
/** Triangle: +1 at phase 0, -1 at phase 1/2. */
class LfoOscTriangle : public LfoOscPhasor
{
public:
    float getValue() const noexcept override { return static_cast<float> (std::abs (4.0 * phase - 2.0) - 1.0); }
};
} // namespace halvane::varn::dsp
