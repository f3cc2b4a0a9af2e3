#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define OSMIRA_OVERSAMPLER_LANES 1
#else
 #define OSMIRA_OVERSAMPLER_LANES 0
#endif

namespace osmira::dsp
{
/** Runs a waveshaper at four times the sample rate: zero stuffing, an eight-pole state-variable low-pass
    at 17.5 kHz up and down, and decimation. Allocation only in prepare; process on the audio thread. */
class Oversampler4x
{
public:
    static constexpr int factor = 4;
    static constexpr int maximumInputSamples = 16384;
    /** Input samples taken through the four-times buffer at a time (keeps the buffer small). */
    static constexpr int chunkSamples = 1024;

    /** Message thread (prepare): coefficients for this rate, states cleared, buffers allocated. */
    void prepare (double sampleRate);

    /** Clears the filter states. */
    void reset() noexcept;

    /** In place: pre-gain (1 + 59 drive[i]) x[i], up-sampling, shaper, down-sampling. */
    template <typename Shaper>
    void process (float* samples, const float* drive, int numSamples, Shaper&& shaper) noexcept
    {
        numSamples = numSamples < maximumInputSamples ? numSamples : maximumInputSamples;

        // Silence in, filters at rest and a shaper that keeps 0 at 0: the output is silence, so the
        // block is left as it is (an effect that is on but gets no signal costs almost nothing).
        if (shaper (0.0f) == 0.0f && isSilent (samples, numSamples) && up.settle() && down.settle())
            return;

#if OSMIRA_OVERSAMPLER_LANES
        Oversampler4x* channels[] { this };
        float* blocks[] { samples };
        const float* drives[] { drive };
        processInLanes<1> (channels, blocks, drives, numSamples, shaper);
#else
        // Every step runs sample after sample, so chunks give exactly what one pass over the block gives.
        for (int start = 0; start < numSamples; start += chunkSamples)
        {
            const auto count = std::min (chunkSamples, numSamples - start);
            const auto total = count * factor;
            stuff (samples + start, drive + start, count);
            up.process (oversampled.data(), total, coefficient);
            for (int i = 0; i < total; ++i)
                oversampled[(std::size_t) i] = shaper (oversampled[(std::size_t) i]);
            down.process (oversampled.data(), total, coefficient);
            decimate (samples + start, count);
        }
#endif
    }

    /** Two channels at once (left in a, right in b), their filters run side by side in SIMD lanes:
        exactly what a.process (left ...) and b.process (right ...) give, in about half the time.
        Both must be prepared for the same rate. */
    template <typename Shaper>
    static void processPair (Oversampler4x& a, Oversampler4x& b, float* left, float* right, const float* driveLeft,
                             const float* driveRight, int numSamples, Shaper&& shaper) noexcept
    {
        numSamples = numSamples < maximumInputSamples ? numSamples : maximumInputSamples;
        const auto leftRests = shaper (0.0f) == 0.0f && isSilent (left, numSamples) && a.up.settle() && a.down.settle();
        const auto rightRests = shaper (0.0f) == 0.0f && isSilent (right, numSamples) && b.up.settle() && b.down.settle();
        if (leftRests && rightRests)
            return;

        // A resting channel in the pair computes exact zeros from its cleared states, as skipping it would give.
#if OSMIRA_OVERSAMPLER_LANES
        Oversampler4x* channels[] { &a, &b };
        float* blocks[] { left, right };
        const float* drives[] { driveLeft, driveRight };
        processInLanes<2> (channels, blocks, drives, numSamples, shaper);
#else
        for (int start = 0; start < numSamples; start += chunkSamples)
        {
            const auto count = std::min (chunkSamples, numSamples - start);
            const auto total = count * factor;
            a.stuff (left + start, driveLeft + start, count);
            b.stuff (right + start, driveRight + start, count);
            a.up.process (a.oversampled.data(), total, a.coefficient);
            b.up.process (b.oversampled.data(), total, a.coefficient);
            for (int i = 0; i < total; ++i)
            {
                a.oversampled[(std::size_t) i] = shaper (a.oversampled[(std::size_t) i]);
                b.oversampled[(std::size_t) i] = shaper (b.oversampled[(std::size_t) i]);
            }
            a.down.process (a.oversampled.data(), total, a.coefficient);
            b.down.process (b.oversampled.data(), total, a.coefficient);
            a.decimate (left + start, count);
            b.decimate (right + start, count);
        }
#endif
    }

    float getCoefficient() const noexcept { return coefficient; }

private:
    /** Four cascaded state-variable low-passes with damping 1, each run twice per sample. */
    struct LowPassCascade
    {
        struct Stage
        {
            float lowPass = 0.0f, bandPass = 0.0f, highPass = 0.0f;
        };
        std::array<Stage, 4> stages;

        void reset() noexcept { stages.fill ({}); }

        /** True when every state is below 1e-20 (-400 dB); the states are then cleared, which makes
            silence stay exact silence. */
        bool settle() noexcept;
        void process (float* samples, int numSamples, float f) noexcept;
    };

#if OSMIRA_OVERSAMPLER_LANES
    /** One or two cascades with each one's four stages in the four lanes of a register, stage k working on
        the sample stage 0 took k steps before: one vector operation does what four stages do one after the
        other, and every lane rounds exactly as LowPassCascade::process does. */
    template <int numCascades>
    struct StaggeredCascades
    {
        struct Lanes
        {
            __m128 lowPass, bandPass, highPass;
        };
        std::array<Lanes, (std::size_t) numCascades> lanes;
        __m128 coefficient;

        StaggeredCascades (LowPassCascade* const* cascades, float f) noexcept
            : coefficient (_mm_set1_ps (f))
        {
            for (std::size_t c = 0; c < (std::size_t) numCascades; ++c)
            {
                const auto& s = cascades[c]->stages;
                lanes[c] = { _mm_setr_ps (s[0].lowPass, s[1].lowPass, s[2].lowPass, s[3].lowPass),
                             _mm_setr_ps (s[0].bandPass, s[1].bandPass, s[2].bandPass, s[3].bandPass),
                             _mm_setr_ps (s[0].highPass, s[1].highPass, s[2].highPass, s[3].highPass) };
            }
        }

        void storeTo (LowPassCascade* const* cascades) const noexcept
        {
            for (std::size_t c = 0; c < (std::size_t) numCascades; ++c)
            {
                alignas (16) float lowPass[4], bandPass[4], highPass[4];
                _mm_store_ps (lowPass, lanes[c].lowPass);
                _mm_store_ps (bandPass, lanes[c].bandPass);
                _mm_store_ps (highPass, lanes[c].highPass);
                for (std::size_t k = 0; k < 4; ++k)
                    cascades[c]->stages[k] = { lowPass[k], bandPass[k], highPass[k] };
            }
        }

        /** Lanes with a sample at step s of a run over numSamples: s - numSamples < k <= s. */
        static __m128 workingAt (int s, int numSamples) noexcept
        {
            const auto k = _mm_setr_epi32 (0, 1, 2, 3);
            const auto notAfter = _mm_cmplt_epi32 (k, _mm_set1_epi32 (s + 1));
            const auto notBefore = _mm_cmpgt_epi32 (k, _mm_set1_epi32 (s - numSamples));
            return _mm_castsi128_ps (_mm_and_si128 (notAfter, notBefore));
        }

        /** Stage 0 takes inputs[c]; stage k the output stage k - 1 gave one step before. Lanes outside
            working keep their states. outputs[c] is stage 3's output. */
        void step (const float* inputs, float* outputs, const __m128* working) noexcept
        {
            for (std::size_t c = 0; c < (std::size_t) numCascades; ++c)
            {
                auto& lane = lanes[c];
                const auto u = _mm_move_ss (_mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (lane.lowPass), 4)),
                                            _mm_set_ss (inputs[c]));
                auto lowPass = lane.lowPass, bandPass = lane.bandPass, highPass = lane.highPass;
                for (int pass = 0; pass < 2; ++pass)
                {
                    lowPass = _mm_add_ps (lowPass, _mm_mul_ps (coefficient, bandPass));
                    highPass = _mm_sub_ps (_mm_sub_ps (u, lowPass), bandPass);
                    bandPass = _mm_add_ps (bandPass, _mm_mul_ps (coefficient, highPass));
                }
                if (working != nullptr)
                {
                    const auto keep = [mask = *working] (__m128 computed, __m128 old)
                    { return _mm_or_ps (_mm_and_ps (mask, computed), _mm_andnot_ps (mask, old)); };
                    lowPass = keep (lowPass, lane.lowPass);
                    bandPass = keep (bandPass, lane.bandPass);
                    highPass = keep (highPass, lane.highPass);
                }
                lane = { lowPass, bandPass, highPass };
                outputs[c] = _mm_cvtss_f32 (_mm_shuffle_ps (lowPass, lowPass, _MM_SHUFFLE (3, 3, 3, 3)));
            }
        }
    };

    /** Up-sampling, shaper and down-sampling of one or two channels in one pass: at step s the up filter
        takes four-times sample s and gives sample s - 3, which the shaper turns into the down filter's
        input; the down filter gives sample s - 6, kept at every fourth sample. The two filters' recursions
        then overlap instead of running one after the other. */
    template <int numChannels, typename Shaper>
    static void processInLanes (Oversampler4x* const* channels, float* const* samples, const float* const* drives,
                                int numSamples, Shaper& shaper) noexcept
    {
        LowPassCascade* ups[(std::size_t) numChannels];
        LowPassCascade* downs[(std::size_t) numChannels];
        for (std::size_t c = 0; c < (std::size_t) numChannels; ++c)
        {
            ups[c] = &channels[c]->up;
            downs[c] = &channels[c]->down;
        }
        StaggeredCascades<numChannels> up (ups, channels[0]->coefficient), down (downs, channels[0]->coefficient);

        constexpr int depth = 3; // steps from a stage-0 input to its stage-3 output
        const auto total = numSamples * factor;
        const auto advance = [&] (int s, bool atEdge)
        {
            float upOutputs[(std::size_t) numChannels] {};
            if (s < total + depth)
            {
                float inputs[(std::size_t) numChannels] {};
                if (s < total && s % factor == 0)
                    for (std::size_t c = 0; c < (std::size_t) numChannels; ++c)
                    {
                        const auto i = s / factor;
                        inputs[c] = factor * (1.0f + 59.0f * drives[c][i]) * samples[c][i];
                    }
                const auto working = StaggeredCascades<numChannels>::workingAt (s, total);
                up.step (inputs, upOutputs, atEdge ? &working : nullptr);
            }

            const auto d = s - depth; // the down filter's step
            if (d < 0)
                return;
            float shaped[(std::size_t) numChannels] {};
            if (d < total)
                for (std::size_t c = 0; c < (std::size_t) numChannels; ++c)
                    shaped[c] = shaper (upOutputs[c]);
            float downOutputs[(std::size_t) numChannels];
            const auto working = StaggeredCascades<numChannels>::workingAt (d, total);
            down.step (shaped, downOutputs, atEdge ? &working : nullptr);
            const auto j = d - depth; // the four-times sample the down filter gave
            if (j >= 0 && j % factor == 0)
                for (std::size_t c = 0; c < (std::size_t) numChannels; ++c)
                    samples[c][j / factor] = downOutputs[c];
        };

        // Both filters have every lane working from step 2 depth until the up filter's input ends.
        const auto steps = total + 2 * depth;
        const auto bodyStart = std::min (2 * depth, steps);
        const auto bodyEnd = std::max (bodyStart, total);
        for (int s = 0; s < bodyStart; ++s)
            advance (s, true);
        for (int s = bodyStart; s < bodyEnd; ++s)
            advance (s, false);
        for (int s = bodyEnd; s < steps; ++s)
            advance (s, true);

        up.storeTo (ups);
        down.storeTo (downs);
    }
#endif

    /** Zero stuffing with the pre-gain into the oversampled buffer. */
    void stuff (const float* samples, const float* drive, int numSamples) noexcept
    {
        std::fill (oversampled.begin(), oversampled.begin() + numSamples * factor, 0.0f);
        for (int i = 0; i < numSamples; ++i)
            oversampled[(std::size_t) (i * factor)] = factor * (1.0f + 59.0f * drive[i]) * samples[i];
    }

    void decimate (float* samples, int numSamples) const noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = oversampled[(std::size_t) (i * factor)];
    }

    static bool isSilent (const float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            if (samples[i] != 0.0f)
                return false;
        return true;
    }

    LowPassCascade up, down;
    float coefficient = 0.0f;
    std::vector<float> oversampled; // the four-times buffer where SIMD lanes are not available
};
} // namespace osmira::dsp
