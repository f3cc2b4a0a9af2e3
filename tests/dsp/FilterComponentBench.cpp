// Component benchmarks (disabled: run with --gtest_also_run_disabled_tests --gtest_filter='*Bench*'):
// time per voice and sample of the cutoff and coefficient work and of the voices' oversamplers,
// compared with the former sample-by-sample computation kept in reference/. They assert nothing
// about speed; they print it.

#include "dsp/Rev12Filter.h"
#include "dsp/Rev3Filter.h"
#include "dsp/Vintage.h"
#include "reference/ReferenceRev12Filter.h"
#include "reference/ReferenceRev3Filter.h"
#include "reference/ReferenceVoiceOversampler.h"

#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace osmira::dsp;

namespace
{
constexpr int block = 512;
constexpr int voices = 12;
constexpr int blocks = 400;

/** The thread's processor time in seconds: other work on a shared machine does not count. */
double cpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

class SweepingWheel : public WheelModulationSource
{
public:
    int offset = 0;
    bool isWheelModulationEnabled (WheelDestination) const noexcept override { return true; }
    // A slow triangle: cheap, so the timing is the filters'.
    static float at (int i) noexcept { return std::abs ((float) (i % 4000) / 2000.0f - 1.0f); }
    float getWheelModulation (WheelDestination, int i) noexcept override { return at (offset + i); }
    void fillWheelModulation (WheelDestination, WheelDestination, int start, int n, float* first, float*) noexcept override
    {
        for (int i = 0; i < n; ++i)
            first[i] = at (offset + start + i);
    }
};

/** Nanoseconds per voice and input sample of beginBatch (cutoff and coefficients) for one model. */
template <typename Filter>
double timeCoefficients()
{
    SweepingWheel wheel;
    Vintage vintage;
    vintage.update (0.5f, true);
    std::vector<std::unique_ptr<Filter>> filters;
    for (int v = 0; v < voices; ++v)
    {
        auto& f = *filters.emplace_back (std::make_unique<Filter> (v % 10));
        f.prepare (48000.0f, block);
        f.setVintage (&vintage);
        f.setWheelSource (&wheel);
        f.setCutoff (0.6f);
        f.setResonance (0.4f);
        f.setEnvelopeAmount (0.5f);
        f.getEnvelope().setAttack (0.6f);
        f.getEnvelope().setDecay (0.6f);
        f.getEnvelope().setSustain (0.5f);
        f.startNote (40 + v, false);
    }

    const auto start = cpuSeconds();
    for (int b = 0; b < blocks; ++b)
    {
        wheel.offset = b * block;
        for (auto& f : filters)
        {
            f->beginBatch (block, 0);
            f->finishBatch();
        }
    }
    const auto seconds = cpuSeconds() - start;
    return 1.0e9 * seconds / (double) (blocks * block * voices);
}

/** Nanoseconds per voice and input sample of up and down through the oversamplers, in passes of width voices. */
template <typename Oversampler = VoiceOversampler>
double timeOversampling (int width)
{
    std::array<Oversampler, voices> oversamplers;
    std::array<std::vector<float>, voices> signals;
    std::array<Oversampler*, voices> list {};
    std::array<float*, voices> samples {};
    for (int v = 0; v < voices; ++v)
    {
        oversamplers[(size_t) v].prepare (block);
        signals[(size_t) v].resize (block);
        for (int i = 0; i < block; ++i)
            signals[(size_t) v][(size_t) i] = std::sin (0.01f * (float) (i * (v + 1)));
        list[(size_t) v] = &oversamplers[(size_t) v];
        samples[(size_t) v] = signals[(size_t) v].data();
    }

    const auto start = cpuSeconds();
    for (int b = 0; b < blocks; ++b)
    {
        for (int first = 0; first < voices; first += width)
            Oversampler::upTogether (list.data() + first, samples.data() + first, std::min (width, voices - first), block);
        for (int first = 0; first < voices; first += width)
            Oversampler::downTogether (list.data() + first, samples.data() + first, std::min (width, voices - first), block);
    }
    const auto seconds = cpuSeconds() - start;
    return 1.0e9 * seconds / (double) (blocks * block * voices);
}
} // namespace

TEST (FilterComponentBench, DISABLED_CutoffAndCoefficients)
{
    for (int round = 0; round < 3; ++round)
    {
        std::printf ("Rev12: %.2f ns (sample by sample %.2f ns); Rev3: %.2f ns (sample by sample %.2f ns) per voice and sample\n",
                     timeCoefficients<Rev12Filter>(), timeCoefficients<reference::Rev12Filter>(), timeCoefficients<Rev3Filter>(),
                     timeCoefficients<reference::Rev3Filter>());
    }
}

TEST (FilterComponentBench, DISABLED_Oversampling)
{
    for (int round = 0; round < 3; ++round)
    {
        const auto former = timeOversampling<reference::VoiceOversampler> (4);
        std::printf ("oversampling up and down: 4 voices per pass %.2f ns (former %.2f ns), 8 per pass %.2f ns, 12 per pass %.2f ns, "
                     "8 per pass in SSE registers %.2f ns per voice and sample\n",
                     timeOversampling (4), former, timeOversampling (8), timeOversampling (12),
                     [] { VoiceOversampler::allowWiderRegisters (false); const auto t = timeOversampling (8); VoiceOversampler::allowWiderRegisters (true); return t; }());
    }
}
