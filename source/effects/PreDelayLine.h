#pragma once

#include <vector>

namespace osmira::dsp
{
/** The reverb's pre-delay: whole samples, up to one second. Allocation only in prepare. */
class PreDelayLine
{
public:
    /** Message thread (prepare): room for one second at this rate, cleared. */
    void prepare (float newSampleRate);
    void clear();
    int getMaximumDelay() const noexcept { return maximumDelay; }

    /** Delays numSamples samples by delaySamples (clamped to 0 .. one second); in place allowed. */
    void process (const float* input, float* output, int numSamples, int delaySamples) noexcept;

private:
    std::vector<float> buffer;
    int writeIndex = 0;
    int maximumDelay = 0;
};
} // namespace osmira::dsp
