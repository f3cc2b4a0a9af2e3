#pragma once

#include "effects/FdnLine.h"

#include <array>

namespace osmira::dsp
{
/** One channel of the reverb: eight lines mixed back through a Hadamard sign matrix, with a high-pass and
    a low-pass on line 0 in the loop. Allocation only in prepare; process on the audio thread. */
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

private:
    std::array<FdnLine, numLines> lines;
    std::array<float, numLines> state {};
    float highPassState = 0.0f, highPassCoefficient = 0.0f, highPassCutoff = -1.0f;
    float lowPassState = 0.0f, lowPassCoefficient = 0.0f, lowPassCutoff = -1.0f;
    float twoPiOverSampleRate = 0.0f;
};
} // namespace osmira::dsp
