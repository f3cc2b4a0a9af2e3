#pragma once

#include "HV_Shared_Lib/dsp/LfoOscNoiseBrown.h"

namespace halvane::varn::dsp
{
/** The one-pole noise through a second identical stage: smoother, and starting from seed 1. */
class LfoOscNoiseRed : public LfoOscNoiseBrown
{
public:
    LfoOscNoiseRed() noexcept { reset(); }

    void advance (int numSamples) noexcept override;
    float getValue() const noexcept override { return y2; }
    void reset() noexcept override;

private:
    float y2 = 0.0f;
};
} // namespace halvane::varn::dsp
