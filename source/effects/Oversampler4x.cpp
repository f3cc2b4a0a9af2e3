#include "effects/Oversampler4x.h"

#include "dsp/Float4.h"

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
    coefficient = (float) (2.0 * std::sin (std::numbers::pi * cutoffHz / (2.0 * factor * sampleRate)));
    oversampled.assign ((size_t) (chunkSamples * factor), 0.0f);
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
                stage.lowPass += f * stage.bandPass;
                stage.highPass = u - stage.lowPass - stage.bandPass;
                stage.bandPass += f * stage.highPass;
            }
            u = stage.lowPass;
        }
        samples[i] = u;
    }
}

void Oversampler4x::LowPassCascade::processPair (LowPassCascade& a, LowPassCascade& b, float* samplesA, float* samplesB,
                                                int numSamples, float f) noexcept
{
    // Lanes 0 and 1 hold the two channels; the same operations as process(), so each lane rounds alike.
    struct LaneStage
    {
        Float4 lowPass, bandPass, highPass;
    };
    std::array<LaneStage, 4> lanes;
    for (size_t k = 0; k < lanes.size(); ++k)
        lanes[k] = { Float4::lanes (a.stages[k].lowPass, b.stages[k].lowPass, 0.0f, 0.0f),
                     Float4::lanes (a.stages[k].bandPass, b.stages[k].bandPass, 0.0f, 0.0f),
                     Float4::lanes (a.stages[k].highPass, b.stages[k].highPass, 0.0f, 0.0f) };

    const auto coefficient = Float4::fill (f);
    for (int i = 0; i < numSamples; ++i)
    {
        auto u = Float4::lanes (samplesA[i], samplesB[i], 0.0f, 0.0f);
        for (auto& stage : lanes)
        {
            for (int pass = 0; pass < 2; ++pass)
            {
                stage.lowPass = stage.lowPass + coefficient * stage.bandPass;
                stage.highPass = u - stage.lowPass - stage.bandPass;
                stage.bandPass = stage.bandPass + coefficient * stage.highPass;
            }
            u = stage.lowPass;
        }
        float out[4];
        u.store (out);
        samplesA[i] = out[0];
        samplesB[i] = out[1];
    }

    for (size_t k = 0; k < lanes.size(); ++k)
    {
        float lowPass[4], bandPass[4], highPass[4];
        lanes[k].lowPass.store (lowPass);
        lanes[k].bandPass.store (bandPass);
        lanes[k].highPass.store (highPass);
        a.stages[k] = { lowPass[0], bandPass[0], highPass[0] };
        b.stages[k] = { lowPass[1], bandPass[1], highPass[1] };
    }
}
} // namespace osmira::dsp
