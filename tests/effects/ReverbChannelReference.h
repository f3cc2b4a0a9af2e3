/*
 * Renders one reverb channel as eight delay lines in a feedback loop, one sample at a time, as a
 * yardstick for bit-exact comparison. Call prepare first: it sizes the lines and sets the factor
 * the filter coefficients are built from. For each sample the previous line outputs are mixed,
 * scaled by that sample's gain, joined by the input and written into the lines. Line outputs and
 * filter states last between calls, so a signal may arrive in blocks.
 */
#pragma once

#include "effects/FdnLine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace osmira::dsp::test
{
/** The reverb channel computed line after line and sample after sample with one FdnLine per line: the
    plain form the channel's side-by-side lanes must reproduce bit for bit. */
class ReverbChannelReference
{
public:
    static constexpr int numLines = 8;

    void prepare (float sampleRate)
    {
        // The spare 1.5 ms holds bias and modulation together, such as a 0.5 ms bias with a 1 ms
        // swing. The longest line gets 10 * 0.031 + 0.0015 = 0.3115 s.
        for (size_t k = 0; k < lines.size(); ++k)
            lines[k].prepare (sampleRate, largestLengthScale * baseLengths[k] + 0.0015f);
        twoPiOverSampleRate = 2.0f * std::numbers::pi_v<float> / sampleRate;
    }

    void process (float* io, int numSamples, float size, const float* feedbackGains, const float* modulation, float filter,
                  float bias) noexcept
    {
        // Below zero the low-pass closes, above zero the high-pass rises: -0.5 gives 20 Hz and
        // 5015 Hz, +1 gives 2000 Hz and 20 kHz.
        const auto clampedFilter = std::clamp (filter, -1.0f, 1.0f);
        const auto highPassAmount = std::max (0.0f, clampedFilter);
        const auto lowPassAmount = std::min (1.0f, clampedFilter + 1.0f);
        const auto highCutoff = 20.0f + 1980.0f * highPassAmount * highPassAmount;
        const auto lowCutoff = 20.0f + 19980.0f * lowPassAmount * lowPassAmount;
        const auto lengthScale = 1.0f + (largestLengthScale - 1.0f) * size;
        const auto highPassCoefficient = 1.0f - std::exp (-highCutoff * twoPiOverSampleRate);
        const auto lowPassCoefficient = 1.0f - std::exp (-lowCutoff * twoPiOverSampleRate);

        for (int n = 0; n < numSamples; ++n)
        {
            const auto u = io[n];
            const auto g = feedbackGains[n];
            const auto offset = bias + modulation[n];
            auto mixed = state;
            // Spans 1, 2 and 4 combine all eight values. The sums are not normalised, so the mix
            // lengthens the vector by sqrt(8), which a gain near 0.354 cancels.
            for (size_t span = 1; span < mixed.size(); span *= 2)
                for (size_t start = 0; start < mixed.size(); start += 2 * span)
                    for (size_t i = start; i < start + span; ++i)
                    {
                        const auto a = mixed[i];
                        const auto b = mixed[i + span];
                        mixed[i] = a + b;
                        mixed[i + span] = a - b;
                    }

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
            io[n] = 0.35f * state[0];
        }
    }

private:
    static constexpr std::array<float, numLines> baseLengths { 0.007f, 0.011f, 0.013f, 0.017f, 0.019f, 0.023f, 0.029f, 0.031f };
    static constexpr float largestLengthScale = 10.0f;

    std::array<FdnLine, numLines> lines;
    std::array<float, numLines> state {};
    float highPassState = 0.0f, lowPassState = 0.0f;
    float twoPiOverSampleRate = 0.0f;
};
} // namespace osmira::dsp::test
