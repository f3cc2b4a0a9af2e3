#include "effects/FdnLine.h"

#include <gtest/gtest.h>

#include <cmath>

using osmira::dsp::FdnLine;

// A whole-sample delay gives back exactly the sample written that long ago, also once the writes have
// wrapped around the line several times and at the line's ends (no delay, the full capacity).
TEST (FdnLine, WholeSampleDelaysReadExactlyWhatWasWrittenAcrossTheWrap)
{
    constexpr float sampleRate = 1000.0f;
    for (const int delay : { 0, 1, 2, 499, 998, 999, 1000 })
    {
        FdnLine line;
        line.prepare (sampleRate);
        ASSERT_EQ (line.getCapacity(), 1000);

        const auto valueAt = [] (int n) { return (float) (n % 97) - 48.0f; };
        const auto written = 2700; // more than two and a half lengths
        for (int n = 0; n < written; ++n)
        {
            const auto read = line.writeAndRead (valueAt (n), (float) delay / sampleRate);
            const auto expected = n >= delay ? valueAt (n - delay) : 0.0f;
            ASSERT_EQ (read, expected) << "delay " << delay << ", sample " << n;
        }
    }
}

// Between two samples the cubic interpolation passes through a straight line exactly.
TEST (FdnLine, FractionalDelayInterpolatesARampExactly)
{
    FdnLine line;
    line.prepare (1000.0f);
    for (int n = 0; n < 2500; ++n)
    {
        const auto read = line.writeAndRead (0.25f * (float) n, 0.0105f); // 10.5 samples ago
        if (n > 1100)
            ASSERT_NEAR (read, 0.25f * ((float) n - 10.5f), 1.0e-3f) << n;
    }
}

namespace
{
/** The time in seconds whose product with the rate (in float, as the line computes it) is nearest below distance. */
float secondsFor (double distance, float sampleRate)
{
    auto t = (float) (distance / sampleRate);
    while (t * sampleRate < (float) distance)
        t = std::nextafter (t, 1.0f);
    while (t * sampleRate > (float) distance)
        t = std::nextafter (t, 0.0f);
    return t;
}

struct ShortLineCase
{
    float sampleRate;
    float maximumSeconds;
};
} // namespace

// A line sized for its longest read holds exactly that many samples, and reads there (and just short of
// it, at whole and fractional distances) give back what was written that long ago, across the wrap. The
// fraction keeps its precision wherever the write index is: a ramp of 1/256 per sample is read within
// 5e-6, so the read position is within 1/800 of a sample.
TEST (FdnLine, LinesSizedForTheirLongestReadReadItExactly)
{
    for (const auto c : { ShortLineCase { 48000.0f, 0.3115f }, ShortLineCase { 96000.0f, 0.3115f },
                          ShortLineCase { 44100.0f, 0.0715f }, ShortLineCase { 192000.0f, 0.0015f } })
    {
        FdnLine probe;
        probe.prepare (c.sampleRate, c.maximumSeconds);
        const auto capacity = probe.getCapacity();
        ASSERT_EQ (capacity, (int) std::ceil (c.sampleRate * c.maximumSeconds));

        for (const double distance : { (double) capacity, capacity - 1.0, capacity - 10.25, capacity - 0.5, 3.75 })
        {
            FdnLine line;
            line.prepare (c.sampleRate, c.maximumSeconds);
            const auto t = secondsFor (distance, c.sampleRate);
            const auto exactDistance = (double) (t * c.sampleRate);
            ASSERT_NEAR (exactDistance, distance, 0.01); // not every distance is a float product

            // A ramp that restarts every 4096 samples keeps values small; reads are checked away from its jumps.
            const auto valueAt = [] (int n) { return (double) (n % 4096) / 256.0; };
            const auto written = 3 * capacity + 50;
            for (int n = 0; n < written; ++n)
            {
                const auto read = line.writeAndRead ((float) valueAt (n), t);
                const auto back = (double) n - exactDistance;
                const auto nearJump = std::fmod (back + 8192.0, 4096.0);
                if (back < 2.0 || nearJump < 3.0 || nearJump > 4093.0)
                    continue;
                ASSERT_NEAR (read, back > 0 ? std::fmod (back, 4096.0) / 256.0 : 0.0, 5.0e-6)
                    << c.sampleRate << " Hz, distance " << distance << ", sample " << n;
            }
        }
    }
}
