#pragma once

#include "HV_Shared_Lib/dsp/LfoOscPhasor.h"

#include <cstdint>

namespace halvane::varn::dsp
{
/** Stepped white noise: every advance (of any length) draws one new value in -1..1. */
class LfoOscNoiseWhite : public LfoOscPhasor
{
public:
    LfoOscNoiseWhite() noexcept : seed (seedFromAddress (&seed)) {}

    void advance (int numSamples) noexcept override;
    float getValue() const noexcept override { return value; }
    void reset() noexcept override;
    void setRandomSeed (std::int32_t newSeed) noexcept override { seed = toGeneratorSeed (newSeed); }

private:
    std::int32_t seed;
    float value = 0.0f;
};
} // namespace halvane::varn::dsp
