/*
 * Fills two wavetables once; generate() then steps a phase, counted in table entries, through the
 * chosen one and carries it from block to block.
 */
#include "effects/PhaserLfo.h"

#include <cmath>
#include <numbers>

namespace osmira::dsp::hvl
{
LFO::LFO()
{
    for (int i = 0; i <= tableSize; ++i)
    {
        // The modulo makes entry 256 an exact copy of entry 0, so interpolating up from entry 255
        // joins the start of the cycle.
        sineTable[(size_t) i] = (float) std::sin (2.0 * std::numbers::pi * (i % tableSize) / tableSize);
        pulseTable[(size_t) i] = sineTable[(size_t) i] > 0.0f ? 1.0f : 0.0f;
    }
}

void LFO::setSampleRate (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    phase = 0.0;
}

void LFO::generate (int numSamples) noexcept
{
    if (output == nullptr)
        return;
    const auto rateHz = rate != nullptr ? (double) *rate : 0.0;
    const auto increment = sampleRate > 0.0f ? rateHz * tableSize / sampleRate : 0.0;
    const auto& table = shape == 0 ? sineTable : pulseTable;
    for (int n = 0; n < numSamples; ++n)
    {
        const auto i = (int) phase;
        const auto t = (float) (phase - i);
        output[n] = table[(size_t) i] + (table[(size_t) i + 1] - table[(size_t) i]) * t;
        phase += increment;
        // Takes off whole table lengths but keeps the fraction: 256.25 becomes 0.25.
        phase -= std::floor (phase / tableSize) * tableSize;
    }
}
} // namespace osmira::dsp::hvl
