#pragma once

#include <array>
#include <vector>

namespace osmira::dsp
{
/** A voice filter's 4x oversampler: one channel, two 2x stages of half-band polyphase IIR filters
    (cascaded all-pass sections) at the framework's maximum quality, latency not compensated, with
    the framework oversampler's coefficients and arithmetic, so it gives bit for bit what
    juce::dsp::Oversampling gives for the same settings. Several voices' oversamplers can run together,
    four voices per SIMD register. prepare() allocates; everything else is real-time safe. */
class VoiceOversampler
{
public:
    static constexpr int factor = 4;
    static constexpr int maximumSections = 16; // all-pass sections of one 2x stage, both paths

    void prepare (int maximumBlockSize);
    void reset() noexcept;

    /** Up-samples n samples (n at most the prepared block size); returns the 4n high-rate samples. */
    float* up (const float* samples, int n) noexcept;

    /** Down-samples the high-rate samples back into the n samples. */
    void down (float* samples, int n) noexcept;

    /** Where up() leaves the high-rate samples and down() reads them. */
    float* getHighRateSamples() noexcept { return stages[1].buffer.data(); }

    /** The most voices upTogether() and downTogether() run in one pass (AVX registers of eight where
        the processor has them, else SSE registers of four). */
    static constexpr int maximumLanes = 16;

    /** up() and down() on several oversamplers (count at most maximumLanes), the voices in lanes,
        each lane bit for bit as its own call. */
    static void upTogether (VoiceOversampler* const* oversamplers, const float* const* samples, int count, int n) noexcept;
    static void downTogether (VoiceOversampler* const* oversamplers, float* const* samples, int count, int n) noexcept;

    /** Whether passes may use AVX registers where the processor has them (the default); false keeps
        them to SSE registers of four, so tests and benchmarks can compare both. Set it before rendering. */
    static void allowWiderRegisters (bool allowed) noexcept;

    bool isPrepared() const noexcept { return ! stages[1].buffer.empty(); }

    /** One 2x stage's all-pass coefficients: the direct path's sections first, then the delayed path's. */
    struct Sections
    {
        std::array<float, maximumSections> alpha {};
        int direct = 0, total = 0;
    };

private:
    struct Stage
    {
        std::array<float, maximumSections> upState {}, downState {};
        float downDelay = 0.0f;
        std::vector<float> buffer; // the stage's output at twice its input rate
    };

    std::array<Stage, 2> stages;
    int capacity = 0;
};
} // namespace osmira::dsp
