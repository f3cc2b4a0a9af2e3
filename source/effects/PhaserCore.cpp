/*
 * Runs a signal through a chain of first-order all-pass stages with feedback and adds the result
 * to the dry input. Each slice advances the LFO, fixes one sweep frequency, derives the stage
 * coefficients from it and then filters sample by sample; the stage states and the last output
 * carry over between slices and calls.
 */
#include "effects/PhaserCore.h"

#include <algorithm>
#include <cmath>

namespace osmira::dsp
{
PhaserCore::PhaserCore (const PhaserSettings& sharedSettings)
    : settings (sharedSettings)
{
    lfo.setRateSource (&settings.rate);
    lfo.setOutput (lfoBuffer.data());
}

void PhaserCore::setSampleRate (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    lfo.setSampleRate (newSampleRate);
}

void PhaserCore::process (const float* input, float* output, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += maximumBlock)
        processSlice (input + start, output + start, std::min (maximumBlock, numSamples - start));
}

void PhaserCore::processSlice (const float* input, float* output, int numSamples) noexcept
{
    const auto mix = settings.mix;
    const auto res = settings.res;
    const auto centre = settings.centre;
    const auto depth = settings.depth;
    const auto lastStage = settings.poles ? numStages - 1 : numStages / 2 - 1;

    lfo.generate (numSamples);

    // Up to eight octaves upwards from a sixteenth of the centre.
    auto frequency = centre;
    // With a centre of 1600 Hz and depth 1, LFO values of -1, 0 and 1 give 100, 1600 and 25600 Hz,
    // the last clamped to 18000. Depth 0 uses the centre unclamped.
    if (depth != 0.0f)
        frequency = std::clamp (centre / 16.0f * std::pow (256.0f, depth * (lfoBuffer[0] + 1.0f) * 0.5f), 40.0f, 18000.0f);
    lastFrequency = frequency;

    const auto w = frequency / sampleRate;
    for (int k = 0; k < numStages; ++k)
    {
        // Stage 0 gets coefficient 1, and the coefficients fall as k grows.
        const auto x = (float) k * w * 0.5f;
        coefficients[(size_t) k] = (1.0f - x) / (1.0f + x);
    }

    for (int n = 0; n < numSamples; ++n)
    {
        const auto x = input[n];
        // The feedback is the chain's output from the sample before.
        auto u = x + res * lastOutput;
        for (int k = lastStage; k >= 0; --k)
        {
            auto& state = states[(size_t) k];
            const auto a = coefficients[(size_t) k];
            auto y = state - a * u;
            if (std::abs (y) < 1e-8f)
                y = 0.0f; // decaying tails stop short of denormals
            state = a * y + u;
            u = y;
        }
        lastOutput = u;
        output[n] = u * mix + x;
    }
}
} // namespace osmira::dsp
