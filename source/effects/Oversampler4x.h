#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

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
        for (int start = 0; start < numSamples; start += chunkSamples)
        {
            const auto count = std::min (chunkSamples, numSamples - start);
            const auto total = count * factor;
            a.stuff (left + start, driveLeft + start, count);
            b.stuff (right + start, driveRight + start, count);
            LowPassCascade::processPair (a.up, b.up, a.oversampled.data(), b.oversampled.data(), total, a.coefficient);
            for (int i = 0; i < total; ++i)
            {
                a.oversampled[(std::size_t) i] = shaper (a.oversampled[(std::size_t) i]);
                b.oversampled[(std::size_t) i] = shaper (b.oversampled[(std::size_t) i]);
            }
            LowPassCascade::processPair (a.down, b.down, a.oversampled.data(), b.oversampled.data(), total, a.coefficient);
            a.decimate (left + start, count);
            b.decimate (right + start, count);
        }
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
        /** process() on two cascades and their blocks at once, in SIMD lanes. */
        static void processPair (LowPassCascade& a, LowPassCascade& b, float* samplesA, float* samplesB, int numSamples, float f) noexcept;
        /** process() on one or two cascades with each cascade's four stages in the four SIMD lanes of a
            register, stage k working on the sample stage 0 took k steps before: the stages then run at
            once instead of one after the other, and every lane rounds exactly as process() does. */
        template <int numCascades>
        static void processStaggered (LowPassCascade* const* cascades, float* const* samples, int numSamples, float f) noexcept;
    };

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
    std::vector<float> oversampled;
};
} // namespace osmira::dsp
