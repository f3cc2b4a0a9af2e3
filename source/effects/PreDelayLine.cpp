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

    // Runs of samples are copied in and out whole. A run is never longer than size - delay, so no sample
    // it writes lands where a read of the same run still has to look (as writing and reading one sample
    // at a time guarantees); runs also end where the ring wraps.
    for (int done = 0; done < numSamples;)
    {
        auto read = writeIndex - delay;
        if (read < 0)
            read += size;
        const auto run = std::min ({ numSamples - done, size - delay, size - writeIndex, size - read });
        std::copy_n (input + done, run, buffer.begin() + writeIndex);
        std::copy_n (buffer.begin() + read, run, output + done);
        writeIndex += run;
        if (writeIndex >= size)
            writeIndex = 0;
        done += run;
    }
}
} // namespace osmira::dsp
