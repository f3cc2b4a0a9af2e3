/*
 * Lets a value wander at the speed of the cycle: each full 256 samples feed one scaled random
 * number into a one-pole low-pass whose cutoff follows the cycle time.
 */
#include "HV_Shared_Lib/dsp/LfoOscNoiseBrown.h"

#include <algorithm>
#include <cmath>

namespace halvane::varn::dsp
{
LfoOscNoiseBrown::LfoOscNoiseBrown() noexcept
    : seed (seedFromAddress (&seed))
{
    cycleChanged();
}

void LfoOscNoiseBrown::cycleChanged() noexcept
{
    const auto noiseRate = sampleRate / static_cast<float> (samplesPerNoiseStep);

    // With both factors at zero, y holds its last value and nothing is divided by zero.
    if (! (noiseRate > 0.0f && cycleTime > 0.0f))
    {
        inputGain = coefficient = 0.0f;
        return;
    }

    // At 44100 Hz noise steps come at 172.3 Hz, so the cutoff stops at about 75.4 Hz.
    const auto f = std::min (1.0f / cycleTime, 0.4375f * noiseRate);
    const auto w = 6.2831853f * f / noiseRate;
    const auto b = 2.0f - std::cos (w);
    coefficient = 1.0f - (b - std::sqrt (b * b - 1.0f));
    inputGain = std::sqrt (noiseRate / (2.0f * f)) * 9.313225746154785e-10f; // 2^-30
}

int LfoOscNoiseBrown::countSteps (int numSamples) noexcept
{
    sampleCounter += std::max (0, numSamples);
    const auto steps = sampleCounter / samplesPerNoiseStep;
    // The remainder carries over: 300 samples give one step and leave 44.
    sampleCounter -= steps * samplesPerNoiseStep;
    return steps;
}

float LfoOscNoiseBrown::nextInput() noexcept
{
    return static_cast<float> (nextRandom (seed) - 1073741823) * inputGain;
}

void LfoOscNoiseBrown::advance (int numSamples) noexcept
{
    LfoOscPhasor::advance (numSamples);

    for (auto steps = countSteps (numSamples); steps > 0; --steps)
        y += (nextInput() - y) * coefficient;
}

void LfoOscNoiseBrown::reset() noexcept
{
    seed = 1;
    y = 0.0f;
    sampleCounter = 0;
}
} // namespace halvane::varn::dsp
