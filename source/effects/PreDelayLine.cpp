#include "effects/PreDelayLine.h"

#include <algorithm>

namespace osmira::dsp
{
void PreDelayLine::prepare (float newSampleRate)
{
    maximumDelay = (int) newSampleRate;
    buffer.assign ((size_t) maximumDelay + 1, 0.0f);
    writeIndex = 0;
}

void PreDelayLine::clear()
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}

void PreDelayLine::process (const float* input, float* output, int numSamples, int delaySamples) noexcept
{
    const auto size = (int) buffer.size();
    if (size == 0)
        return;
    const auto delay = std::clamp (delaySamples, 0, maximumDelay);
    for (int n = 0; n < numSamples; ++n)
    {
        buffer[(size_t) writeIndex] = input[n];
        auto read = writeIndex - delay;
        if (read < 0)
            read += size;
        output[n] = buffer[(size_t) read];
        if (++writeIndex >= size)
            writeIndex = 0;
    }
}
} // namespace osmira::dsp
