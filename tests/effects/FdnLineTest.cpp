#include "effects/FdnLine.h"

#include <gtest/gtest.h>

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
