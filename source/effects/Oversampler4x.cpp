/*
 * Sets up the low-pass cascades on both sides of the four-times shaper and holds their
 * sample-by-sample form. One coefficient serves both cascades, and their states carry over from
 * call to call until reset or settle clears them.
 */
#include "effects/Oversampler4x.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace osmira::dsp
{
namespace
{
constexpr double cutoffHz = 17500.0;
}

void Oversampler4x::prepare (double sampleRate)
{
    // Each stage runs twice per four-times sample, hence the 2 beside factor; at 44100 Hz the
    // result is about 0.310.
    coefficient = (float) (2.0 * std::sin (std::numbers::pi * cutoffHz / (2.0 * factor * sampleRate)));
#if ! OSMIRA_OVERSAMPLER_LANES
    oversampled.assign ((size_t) (chunkSamples * factor), 0.0f);
#endif
    reset();
}

void Oversampler4x::reset() noexcept
{
    up.reset();
    down.reset();
}

bool Oversampler4x::LowPassCascade::settle() noexcept
{
    constexpr float restingLevel = 1.0e-20f;
    for (const auto& stage : stages)
        if (std::abs (stage.lowPass) > restingLevel || std::abs (stage.bandPass) > restingLevel || std::abs (stage.highPass) > restingLevel)
            return false;

    reset();
    return true;
}

void Oversampler4x::LowPassCascade::process (float* samples, int numSamples, float f) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        auto u = samples[i];
        for (auto& stage : stages)
        {
            for (int pass = 0; pass < 2; ++pass)
            {
                // The order matters: highPass needs the new lowPass but the old bandPass, and
                // bandPass then needs the new highPass.
                stage.lowPass += f * stage.bandPass;
                stage.highPass = u - stage.lowPass - stage.bandPass;
                stage.bandPass += f * stage.highPass;
            }
            u = stage.lowPass;
        }
        samples[i] = u;
    }
}
} // namespace osmira::dsp
