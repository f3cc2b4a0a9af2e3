#include "effects/PreDelayLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace osmira::dsp::test
{
namespace
{
/** The pre-delay one sample at a time: write, read delay samples back, step on. */
struct PlainPreDelay
{
    std::vector<float> ring;
    int writeIndex = 0;

    explicit PlainPreDelay (int size) : ring ((size_t) size, 0.0f) {}

    float process (float x, int delay)
    {
        const auto size = (int) ring.size();
        ring[(size_t) writeIndex] = x;
        auto read = writeIndex - delay;
        if (read < 0)
            read += size;
        const auto y = ring[(size_t) read];
        writeIndex = (writeIndex + 1) % size;
        return y;
    }
};
} // namespace

// Runs copied whole give exactly what one sample at a time gives, in place and not, for delays from
// none to the full second, blocks from one sample to longer than the ring, and delay changes between blocks.
TEST (PreDelayLine, RunsGiveExactlyWhatOneSampleAtATimeGives)
{
    constexpr float sampleRate = 1000.0f; // a ring of 1001 samples, so blocks wrap it often
    constexpr int length = 9000;
    std::vector<float> input (length);
    for (int n = 0; n < length; ++n)
        input[(size_t) n] = (float) (n % 977) + 0.5f;

    for (const bool inPlace : { false, true })
        for (const int blockSize : { 1, 64, 999, 2500 })
            for (const int firstDelay : { 0, 1, 7, 999, 1000, 1500 })
            {
                PreDelayLine line;
                line.prepare (sampleRate);
                PlainPreDelay plain (line.getMaximumDelay() + 1);
                auto actual = input;
                std::vector<float> output ((size_t) length, -1.0f);
                for (int start = 0, block = 0; start < length; start += blockSize, ++block)
                {
                    const auto count = std::min (blockSize, length - start);
                    const auto delay = block % 3 == 2 ? 333 : firstDelay; // every third block another delay
                    auto* out = inPlace ? actual.data() + start : output.data() + start;
                    line.process (actual.data() + start, out, count, delay);
                    const auto clamped = std::clamp (delay, 0, line.getMaximumDelay());
                    for (int n = start; n < start + count; ++n)
                        ASSERT_EQ (out[n - start], plain.process (input[(size_t) n], clamped))
                            << (inPlace ? "in place" : "apart") << ", block " << blockSize << ", delay " << delay << ", sample " << n;
                }
            }
}
} // namespace osmira::dsp::test
