/*
 * Keeps the phase that the LFO shapes read. A new rate or cycle time passes through
 * updateIncrement, which sets the step per sample and then calls cycleChanged, so an override sees
 * the new values.
 */
#include "HV_Shared_Lib/dsp/LfoOscPhasor.h"

#include <cmath>
#include <cstdint>

namespace halvane::varn::dsp
{
void LfoOscPhasor::setSampleRate (float rate) noexcept
{
    sampleRate = rate;
    updateIncrement();
}

void LfoOscPhasor::setCycleTime (float seconds) noexcept
{
    cycleTime = seconds;
    updateIncrement();
}

void LfoOscPhasor::updateIncrement() noexcept
{
    const auto cycleSamples = static_cast<double> (sampleRate) * static_cast<double> (cycleTime);
    // A zero rate or cycle (before prepare, or a zero-length synced entry) stands still.
    increment = cycleSamples > 0.0 && std::isfinite (cycleSamples) ? 1.0 / cycleSamples : 0.0;
    cycleChanged();
}

void LfoOscPhasor::advance (int numSamples) noexcept
{
    phase += numSamples * increment;

    // Drops all whole cycles at once, so 2.3 becomes 0.3.
    if (phase >= 1.0)
        phase -= std::floor (phase);
}

std::int32_t LfoOscPhasor::nextRandom (std::int32_t& seed) noexcept
{
    // Unsigned arithmetic wraps on overflow, where signed would be undefined.
    seed = static_cast<std::int32_t> ((1103515245u * static_cast<std::uint32_t> (seed) + 12345u) & 0x7fffffffu);
    return seed;
}

std::int32_t LfoOscPhasor::seedFromAddress (const void* address) noexcept
{
    return static_cast<std::int32_t> (reinterpret_cast<std::uintptr_t> (address) & 0x7fffffffu);
}

float LfoOscPhasor::approximatePow2 (float x) noexcept
{
    // NaN and minus infinity give 0; their floor has no int value.
    if (! std::isfinite (x))
        return x > 0.0f ? x : 0.0f;

    const auto whole = std::floor (x);
    const auto f = x - whole;
    // For x = 1.5 this gives 2 × 1.4167 = 2.833, against an exact 2.828.
    return std::ldexp (1.0f + f * (2.0f / 3.0f + f / 3.0f), static_cast<int> (whole));
}
} // namespace halvane::varn::dsp
