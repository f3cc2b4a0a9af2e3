#include "effects/ReverbChannel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace osmira::dsp
{
namespace
{
/** Base line lengths in seconds (mutually prime in milliseconds). */
constexpr std::array<float, ReverbChannel::numLines> baseLengths { 0.007f, 0.011f, 0.013f, 0.017f,
                                                                   0.019f, 0.023f, 0.029f, 0.031f };

/** The feedback mix: line k's input takes sum_j H[k][j] x_j with the Sylvester Hadamard signs
    H[k][j] = (-1)^popcount(k & j) (row 1: + - + - ..., row 2: + + - - ..., row 4: + + + + - - - -),
    computed as a fast transform: 24 additions instead of 64 multiply-adds. */
void mixHadamard (std::array<float, ReverbChannel::numLines>& values) noexcept
{
    for (size_t span = 1; span < values.size(); span *= 2)
        for (size_t start = 0; start < values.size(); start += 2 * span)
            for (size_t i = start; i < start + span; ++i)
            {
                const auto a = values[i];
                const auto b = values[i + span];
                values[i] = a + b;
                values[i + span] = a - b;
            }
}

constexpr float outputGain = 0.35f;
constexpr float largestLengthScale = 10.0f; // at size 1
} // namespace

void ReverbChannel::prepare (float sampleRate)
{
    // Each line holds what it can be read at with size, bias and modulation in their ranges.
    for (size_t k = 0; k < lines.size(); ++k)
        lines[k].prepare (sampleRate, largestLengthScale * baseLengths[k] + maximumTimeOffsetSeconds);
    twoPiOverSampleRate = 2.0f * std::numbers::pi_v<float> / sampleRate;
    clear();
}

void ReverbChannel::clear()
{
    for (auto& line : lines)
        line.clear();
    state.fill (0.0f);
    highPassState = 0.0f;
    lowPassState = 0.0f;
}

void ReverbChannel::process (float* io, int numSamples, float size, const float* feedbackGains, const float* modulation,
                             float filter, float bias) noexcept
{
    const auto clampedFilter = std::clamp (filter, -1.0f, 1.0f);
    const auto highPassAmount = std::max (0.0f, clampedFilter);
    const auto lowPassAmount = std::min (1.0f, clampedFilter + 1.0f);
    const auto highCutoff = 20.0f + 1980.0f * highPassAmount * highPassAmount;
    const auto lowCutoff = 20.0f + 19980.0f * lowPassAmount * lowPassAmount;
    const auto lengthScale = 1.0f + (largestLengthScale - 1.0f) * size;

    if (highCutoff != highPassCutoff)
    {
        highPassCutoff = highCutoff;
        highPassCoefficient = 1.0f - std::exp (-highCutoff * twoPiOverSampleRate);
    }
    if (lowCutoff != lowPassCutoff)
    {
        lowPassCutoff = lowCutoff;
        lowPassCoefficient = 1.0f - std::exp (-lowCutoff * twoPiOverSampleRate);
    }

    for (int n = 0; n < numSamples; ++n)
    {
        const auto u = io[n];
        const auto g = feedbackGains[n];
        const auto offset = bias + modulation[n];
        auto mixed = state; // every line input uses the previous sample's outputs
        mixHadamard (mixed);
        std::array<float, numLines> outputs {};

        for (size_t k = 0; k < (size_t) numLines; ++k)
        {
            const auto sign = (k % 2 == 0) ? 1.0f : -1.0f;
            const auto time = lengthScale * baseLengths[k] + sign * offset;
            outputs[k] = lines[k].writeAndRead (mixed[k] * g + u, time);
        }

        highPassState += (outputs[0] - highPassState) * highPassCoefficient;
        const auto highPassed = outputs[0] - highPassState;
        lowPassState += (highPassed - lowPassState) * lowPassCoefficient;
        outputs[0] = lowPassState;

        state = outputs;
        io[n] = outputGain * state[0];
    }
}
} // namespace osmira::dsp
