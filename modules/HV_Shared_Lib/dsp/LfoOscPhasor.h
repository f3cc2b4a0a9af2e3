#pragma once

#include "HV_Shared_Lib/dsp/LfoOscInterface.h"

#include <cstdint>

namespace halvane::varn::dsp
{
/** What every LFO waveform shares: a phase 0..1 advanced by n × 1 / (rate × cycle) per block. The plain
    shapes only add their getValue. Audio thread. */
class LfoOscPhasor : public LfoOscInterface
{
public:
    void setSampleRate (float rate) noexcept override;
    void setCycleTime (float seconds) noexcept override;
    void setPhase (double newPhase) noexcept override { phase = newPhase; }
    void setParameter (int, float) noexcept override {}
    bool isParameterIndexValid (int) const noexcept override { return false; }
    void advance (int numSamples) noexcept override;
    double getPhase() const noexcept override { return phase; }
    void reset() noexcept override {}
    void setRandomSeed (std::int32_t) noexcept override {}

    float getSampleRate() const noexcept { return sampleRate; }
    float getCycleTime() const noexcept { return cycleTime; }

    /** The waveform family's random generator: seed := (1103515245 × seed + 12345) mod 2^31. */
    static std::int32_t nextRandom (std::int32_t& seed) noexcept;
    /** A seed that differs per object: the low bits of an address inside it. */
    static std::int32_t seedFromAddress (const void* address) noexcept;
    /** A seed for the family's generator: the low 31 bits. */
    static std::int32_t toGeneratorSeed (std::int32_t seed) noexcept { return seed & 0x7fffffff; }
    /** 2^x as 2^floor(x) × (1 + f × (2/3 + f/3)), f the fractional part (within 0.5 % of the exact power). */
    static float approximatePow2 (float x) noexcept;

protected:
    /** Called after the rate or the cycle time changed; shapes with derived values recompute them. */
    virtual void cycleChanged() noexcept {}

    double phase = 0.0;
    double increment = 1.0 / 44100.0;
    float sampleRate = 44100.0f;
    float cycleTime = 1.0f;

private:
    void updateIncrement() noexcept;
};
} // namespace halvane::varn::dsp
