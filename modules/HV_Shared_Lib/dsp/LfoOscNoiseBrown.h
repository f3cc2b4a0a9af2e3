#pragma once

#include "HV_Shared_Lib/dsp/LfoOscPhasor.h"

#include <cstdint>

namespace halvane::varn::dsp
{
/** Noise through a one-pole low-pass at the cycle frequency. A new noise sample enters every 256
    samples; the input gain keeps the filtered level roughly independent of the cutoff. The output is
    not limited. */
class LfoOscNoiseBrown : public LfoOscPhasor
{
public:
    LfoOscNoiseBrown() noexcept;

    void advance (int numSamples) noexcept override;
    float getValue() const noexcept override { return y; }
    void reset() noexcept override;
    void setRandomSeed (std::int32_t newSeed) noexcept override { seed = toGeneratorSeed (newSeed); }

    static constexpr int samplesPerNoiseStep = 256;

protected:
    void cycleChanged() noexcept override;
    /** Counts numSamples in and answers how many new noise samples are due. */
    int countSteps (int numSamples) noexcept;
    /** The next noise sample scaled by the input gain. */
    float nextInput() noexcept;

    std::int32_t seed;
    float inputGain = 0.0f;
    float coefficient = 0.0f;
    float y = 0.0f;
    int sampleCounter = 0;
};
} // namespace halvane::varn::dsp
