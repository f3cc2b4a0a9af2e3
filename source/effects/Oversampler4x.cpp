#include "effects/Oversampler4x.h"

#include "dsp/Float4.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#if OSMIRA_FLOAT4_SSE
 #include <emmintrin.h>
#endif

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
#if OSMIRA_FLOAT4_SSE
    LowPassCascade* cascades[] { this };
    float* blocks[] { samples };
    processStaggered<1> (cascades, blocks, numSamples, f);
    return;
#endif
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
#if OSMIRA_FLOAT4_SSE
    LowPassCascade* cascades[] { &a, &b };
    float* blocks[] { samplesA, samplesB };
    processStaggered<2> (cascades, blocks, numSamples, f);
    return;
#endif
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

#if OSMIRA_FLOAT4_SSE
template <int numCascades>
void Oversampler4x::LowPassCascade::processStaggered (LowPassCascade* const* cascades, float* const* samples, int numSamples,
                                                     float f) noexcept
{
    // Lane k holds stage k. At step s stage k filters sample s - k, whose input is what stage k - 1 gave
    // for it one step earlier; the first and last three steps leave the stages without a sample as they are.
    struct Lanes
    {
        __m128 lowPass, bandPass, highPass;
    };
    std::array<Lanes, (std::size_t) numCascades> lanes;
    for (int c = 0; c < numCascades; ++c)
    {
        const auto& stages = cascades[c]->stages;
        lanes[(size_t) c] = { _mm_setr_ps (stages[0].lowPass, stages[1].lowPass, stages[2].lowPass, stages[3].lowPass),
                              _mm_setr_ps (stages[0].bandPass, stages[1].bandPass, stages[2].bandPass, stages[3].bandPass),
                              _mm_setr_ps (stages[0].highPass, stages[1].highPass, stages[2].highPass, stages[3].highPass) };
    }

    const auto coefficient = _mm_set1_ps (f);
    const auto step = [&] (int s, const __m128* working)
    {
        for (int c = 0; c < numCascades; ++c)
        {
            auto& lane = lanes[(size_t) c];
            const auto input = s < numSamples ? samples[c][s] : 0.0f;
            // [input, stage 0 output, stage 1 output, stage 2 output] of the step before
            const auto u = _mm_move_ss (_mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (lane.lowPass), 4)), _mm_set_ss (input));
            auto lowPass = lane.lowPass, bandPass = lane.bandPass, highPass = lane.highPass;
            for (int pass = 0; pass < 2; ++pass)
            {
                lowPass = _mm_add_ps (lowPass, _mm_mul_ps (coefficient, bandPass));
                highPass = _mm_sub_ps (_mm_sub_ps (u, lowPass), bandPass);
                bandPass = _mm_add_ps (bandPass, _mm_mul_ps (coefficient, highPass));
            }
            if (working == nullptr)
            {
                lane = { lowPass, bandPass, highPass };
            }
            else
            {
                const auto keep = [mask = *working] (__m128 computed, __m128 old)
                { return _mm_or_ps (_mm_and_ps (mask, computed), _mm_andnot_ps (mask, old)); };
                lane = { keep (lowPass, lane.lowPass), keep (bandPass, lane.bandPass), keep (highPass, lane.highPass) };
            }
            if (s >= 3)
                samples[c][s - 3] = _mm_cvtss_f32 (_mm_shuffle_ps (lane.lowPass, lane.lowPass, _MM_SHUFFLE (3, 3, 3, 3)));
        }
    };
    // Lanes with a sample at step s: s - numSamples < k <= s.
    const auto workingAt = [numSamples] (int s)
    {
        const auto k = _mm_setr_epi32 (0, 1, 2, 3);
        const auto notAfter = _mm_cmplt_epi32 (k, _mm_set1_epi32 (s + 1));
        const auto notBefore = _mm_cmpgt_epi32 (k, _mm_set1_epi32 (s - numSamples));
        return _mm_castsi128_ps (_mm_and_si128 (notAfter, notBefore));
    };

    const auto total = numSamples + 3;
    const auto headEnd = std::min (3, total);
    const auto bodyEnd = std::max (headEnd, numSamples);
    for (int s = 0; s < headEnd; ++s)
    {
        const auto working = workingAt (s);
        step (s, &working);
    }
    for (int s = headEnd; s < bodyEnd; ++s)
        step (s, nullptr);
    for (int s = bodyEnd; s < total; ++s)
    {
        const auto working = workingAt (s);
        step (s, &working);
    }

    for (int c = 0; c < numCascades; ++c)
    {
        alignas (16) float lowPass[4], bandPass[4], highPass[4];
        _mm_store_ps (lowPass, lanes[(size_t) c].lowPass);
        _mm_store_ps (bandPass, lanes[(size_t) c].bandPass);
        _mm_store_ps (highPass, lanes[(size_t) c].highPass);
        for (size_t k = 0; k < 4; ++k)
            cascades[c]->stages[k] = { lowPass[k], bandPass[k], highPass[k] };
    }
}
#endif
} // namespace osmira::dsp
