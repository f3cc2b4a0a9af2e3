#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace osmira::dsp
{
/** One channel of the reverb: eight lines mixed back through a Hadamard sign matrix, with a high-pass and
    a low-pass on line 0 in the loop. Each line writes a sample and reads it back at a fractional distance
    with a 4-point Catmull-Rom interpolator (as FdnLine does for one line); the eight lines run side by
    side in SIMD lanes, one write and one read pass for all of them per sample. Allocation only in
    prepare; process on the audio thread. */
class ReverbChannel
{
public:
    static constexpr int numLines = 8;
    /** The largest channel bias plus modulation swing (seconds) that process is given. */
    static constexpr float maximumTimeOffsetSeconds = 0.0015f;

    /** Message thread (prepare): lines as long as the largest size reads at this rate, states cleared. */
    void prepare (float sampleRate);
    void clear();

    /** In place over n samples of the pre-delayed signal. feedbackGains and modulation hold n values;
        bias (seconds) tilts the line lengths apart between the two channels. */
    void process (float* io, int numSamples, float size, const float* feedbackGains, const float* modulation, float filter,
                  float bias) noexcept;

    /** Samples a line can be read back at (its longest distance), for line 0..7. */
    int getCapacity (int line) const noexcept { return capacities[(std::size_t) line]; }

private:
    template <bool constantTimes>
    void processLines (float* io, int numSamples, float lengthScale, const float* feedbackGains, const float* modulation,
                       float bias) noexcept;

    /** Every line's ring, one after the other: a power of two long (indices wrap with its mask), then
        three samples that repeat its start, so the four samples around any read lie side by side. */
    std::vector<float> storage;
    std::array<float*, numLines> rings {};
    std::array<int, numLines> capacities {}, masks {};
    std::array<float, numLines> state {};
    std::uint32_t writeCount = 0; // line k writes at writeCount & mask k
    /** Samples since a line was last written anything but +0 (capped); once it covers the longest ring,
        every ring holds only +0. */
    int zeroWrites = 0;
    int longestRing = 0;
    float sampleRate = 44100.0f;
    float highPassState = 0.0f, highPassCoefficient = 0.0f, highPassCutoff = -1.0f;
    float lowPassState = 0.0f, lowPassCoefficient = 0.0f, lowPassCutoff = -1.0f;
    float twoPiOverSampleRate = 0.0f;
};
} // namespace osmira::dsp
