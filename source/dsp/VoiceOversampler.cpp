#include "VoiceOversampler.h"

#include "dsp/Float4.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>

namespace osmira::dsp
{
namespace
{
    struct StageDesign
    {
        VoiceOversampler::Sections up, down;
    };

    VoiceOversampler::Sections design (float transitionWidth, float stopbandDecibels)
    {
        auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDecibels);
        VoiceOversampler::Sections sections;
        const auto add = [&] (const auto& path, int first) {
            for (int i = first; i < path.size(); ++i)
                if (sections.total < VoiceOversampler::maximumSections)
                    sections.alpha[(size_t) sections.total++] = path.getObjectPointer (i)->coefficients[0];
        };
        add (structure.directPath, 0);
        sections.direct = sections.total;
        add (structure.delayedPath, 1);
        jassert (structure.directPath.size() + structure.delayedPath.size() - 1 <= VoiceOversampler::maximumSections);
        // The framework splits the sections between the paths by count, the direct path taking the odd one.
        jassert (sections.direct == sections.total - sections.total / 2);
        return sections;
    }

    /** The framework's settings for a maximum-quality two-stage polyphase IIR oversampler. */
    const std::array<StageDesign, 2>& getDesigns()
    {
        static const std::array<StageDesign, 2> designs { StageDesign { design (0.10f * 0.5f, -90.0f), design (0.12f * 0.5f, -75.0f) },
                                                          StageDesign { design (0.10f, -80.0f), design (0.12f, -65.0f) } };
        return designs;
    }

    inline float broadcast (float x, float) noexcept { return x; }
    inline Float4 broadcast (float x, Float4) noexcept { return Float4::fill (x); }

    /** Sections from .. to - 1 of a path on one sample, in the framework's order of operations. */
    template <typename T>
    forcedinline T allPass (T input, T* state, const VoiceOversampler::Sections& sections, int from, int to) noexcept
    {
        for (int s = from; s < to; ++s)
        {
            const auto alpha = broadcast (sections.alpha[(size_t) s], input);
            const auto output = alpha * input + state[s];
            state[s] = input - alpha * output;
            input = output;
        }
        return input;
    }

    /** One 2x stage up: the direct path gives the even high-rate samples, the delayed path the odd. */
    template <typename T, typename Read, typename Write>
    forcedinline void stageUp (const VoiceOversampler::Sections& sections, T* state, int n, Read&& read, Write&& write) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const auto x = read (i);
            write (2 * i, allPass (x, state, sections, 0, sections.direct));
            write (2 * i + 1, allPass (x, state, sections, sections.direct, sections.total));
        }
    }

    /** One 2x stage down: the mean of the direct path and the previous sample's delayed path. */
    template <typename T, typename Read, typename Write>
    forcedinline void stageDown (const VoiceOversampler::Sections& sections, T* state, T& delay, int n, Read&& read, Write&& write) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const auto direct = allPass (read (2 * i), state, sections, 0, sections.direct);
            const auto delayed = allPass (read (2 * i + 1), state, sections, sections.direct, sections.total);
            write (i, (delay + direct) * broadcast (0.5f, direct));
            delay = delayed;
        }
    }

    /** The framework's denormal guard on the all-pass states after every block. */
    void snapToZero (std::array<float, VoiceOversampler::maximumSections>& state, int count) noexcept
    {
        for (int s = 0; s < count; ++s)
            if (! (state[(size_t) s] < -1.0e-8f || state[(size_t) s] > 1.0e-8f))
                state[(size_t) s] = 0.0f;
    }

    /** Up to three registers of four voices, run side by side: a path's sections are one chain of
        dependent steps per sample, and independent chains fill the processor where one alone waits.
        Each register's arithmetic is what a single register of four gives. */
    template <int groups>
    struct Wide
    {
        std::array<Float4, (size_t) groups> v;

        forcedinline static Wide fill (float x) noexcept
        {
            Wide result;
            result.v.fill (Float4::fill (x));
            return result;
        }
    };

    /** allPass on every register: each section's step on all registers before the next section. */
    template <int groups>
    forcedinline Wide<groups> allPass (Wide<groups> input, Wide<groups>* state, const VoiceOversampler::Sections& sections, int from, int to) noexcept
    {
        for (int s = from; s < to; ++s)
        {
            const auto alpha = Float4::fill (sections.alpha[(size_t) s]);
            for (size_t g = 0; g < (size_t) groups; ++g)
            {
                const auto output = alpha * input.v[g] + state[s].v[g];
                state[s].v[g] = input.v[g] - alpha * output;
                input.v[g] = output;
            }
        }
        return input;
    }

    /** The lanes of one pass: up to 4 x groups voices' buffers; unused lanes repeat lane 0 (the same
        inputs and states give the same values, written to the same places). Samples move between the
        voices' buffers and the registers four at a time through transposes. */
    template <int groups>
    struct LaneBuffers
    {
        static constexpr int count = 4 * groups;
        std::array<const float*, (size_t) count> input {};
        std::array<float*, (size_t) count> output {};

        /** Four consecutive samples from index i of every lane: x[t] holds sample i + t of each lane. */
        forcedinline void load4 (int i, Wide<groups> (&x)[4]) const noexcept
        {
            for (size_t g = 0; g < (size_t) groups; ++g)
            {
                Float4 rows[4];
                for (size_t l = 0; l < 4; ++l)
                    rows[l] = Float4::load (input[4 * g + l] + i);
                Float4::transpose (rows[0], rows[1], rows[2], rows[3]);
                for (size_t t = 0; t < 4; ++t)
                    x[t].v[g] = rows[t];
            }
        }

        forcedinline void store4 (int i, const Wide<groups> (&y)[4]) const noexcept
        {
            for (size_t g = 0; g < (size_t) groups; ++g)
            {
                Float4 rows[4] { y[0].v[g], y[1].v[g], y[2].v[g], y[3].v[g] };
                Float4::transpose (rows[0], rows[1], rows[2], rows[3]);
                for (size_t l = 0; l < 4; ++l)
                    rows[l].store (output[4 * g + l] + i);
            }
        }

        forcedinline Wide<groups> gather (int i) const noexcept
        {
            Wide<groups> result;
            for (size_t g = 0; g < (size_t) groups; ++g)
                result.v[g] = Float4::lanes (input[4 * g][i], input[4 * g + 1][i], input[4 * g + 2][i], input[4 * g + 3][i]);
            return result;
        }

        forcedinline void scatter (int i, const Wide<groups>& values) const noexcept
        {
            for (size_t g = 0; g < (size_t) groups; ++g)
            {
                float lanes[4];
                values.v[g].store (lanes);
                for (size_t l = 0; l < 4; ++l)
                    output[4 * g + l][i] = lanes[l];
            }
        }
    };

    /** One 2x stage up over the lanes, n input samples: four at a time, the rest one by one. */
    template <int groups>
    void stageUpLanes (const VoiceOversampler::Sections& sections, Wide<groups>* state, int n, const LaneBuffers<groups>& buffers) noexcept
    {
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            Wide<groups> x[4], even[4], odd[4];
            buffers.load4 (i, x);
            for (int t = 0; t < 4; ++t)
            {
                even[t] = allPass (x[t], state, sections, 0, sections.direct);
                odd[t] = allPass (x[t], state, sections, sections.direct, sections.total);
            }
            const Wide<groups> first[4] { even[0], odd[0], even[1], odd[1] };
            const Wide<groups> second[4] { even[2], odd[2], even[3], odd[3] };
            buffers.store4 (2 * i, first);
            buffers.store4 (2 * i + 4, second);
        }
        for (; i < n; ++i)
        {
            const auto x = buffers.gather (i);
            buffers.scatter (2 * i, allPass (x, state, sections, 0, sections.direct));
            buffers.scatter (2 * i + 1, allPass (x, state, sections, sections.direct, sections.total));
        }
    }

    /** One 2x stage down over the lanes, n output samples: four at a time, the rest one by one. */
    template <int groups>
    void stageDownLanes (const VoiceOversampler::Sections& sections, Wide<groups>* state, Wide<groups>& delay, int n,
                         const LaneBuffers<groups>& buffers) noexcept
    {
        const auto half = Float4::fill (0.5f);
        const auto mean = [&] (const Wide<groups>& direct) {
            Wide<groups> result;
            for (size_t g = 0; g < (size_t) groups; ++g)
                result.v[g] = (delay.v[g] + direct.v[g]) * half;
            return result;
        };

        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            Wide<groups> first[4], second[4], y[4];
            buffers.load4 (2 * i, first);
            buffers.load4 (2 * i + 4, second);
            const Wide<groups>* pairs[2] { first, second };
            for (int t = 0; t < 4; ++t)
            {
                const auto* pair = pairs[t / 2] + 2 * (t % 2);
                const auto direct = allPass (pair[0], state, sections, 0, sections.direct);
                const auto delayed = allPass (pair[1], state, sections, sections.direct, sections.total);
                y[t] = mean (direct);
                delay = delayed;
            }
            buffers.store4 (i, y);
        }
        for (; i < n; ++i)
        {
            const auto direct = allPass (buffers.gather (2 * i), state, sections, 0, sections.direct);
            const auto delayed = allPass (buffers.gather (2 * i + 1), state, sections, sections.direct, sections.total);
            buffers.scatter (i, mean (direct));
            delay = delayed;
        }
    }

    /** The lanes' states of one stage direction in registers, and back. */
    template <int groups, typename Get>
    void loadStates (Wide<groups>* state, int sections, Get&& get) noexcept
    {
        for (int s = 0; s < sections; ++s)
            for (size_t g = 0; g < (size_t) groups; ++g)
                state[s].v[g] = Float4::lanes (get (4 * (int) g)[s], get (4 * (int) g + 1)[s], get (4 * (int) g + 2)[s], get (4 * (int) g + 3)[s]);
    }

    template <int groups, typename Get>
    void storeStates (const Wide<groups>* state, int sections, Get&& get) noexcept
    {
        for (int s = 0; s < sections; ++s)
            for (size_t g = 0; g < (size_t) groups; ++g)
            {
                float lanes[4];
                state[s].v[g].store (lanes);
                for (int l = 0; l < 4; ++l)
                    get (4 * (int) g + l)[s] = lanes[l];
            }
    }
} // namespace

void VoiceOversampler::prepare (int maximumBlockSize)
{
    getDesigns();
    capacity = std::max (1, maximumBlockSize);
    stages[0].buffer.assign ((size_t) (2 * capacity), 0.0f);
    stages[1].buffer.assign ((size_t) (4 * capacity), 0.0f);
    reset();
}

void VoiceOversampler::reset() noexcept
{
    for (auto& stage : stages)
    {
        stage.upState.fill (0.0f);
        stage.downState.fill (0.0f);
        stage.downDelay = 0.0f;
    }
}

float* VoiceOversampler::up (const float* samples, int n) noexcept
{
    jassert (n <= capacity);
    n = std::min (n, capacity);
    const auto& designs = getDesigns();
    const float* input = samples;
    for (size_t s = 0; s < 2; ++s)
    {
        auto& stage = stages[s];
        auto* output = stage.buffer.data();
        auto state = stage.upState; // a local copy stays in registers: no output store can alias it
        stageUp<float> (designs[s].up, state.data(), n << s, [input] (int i) { return input[i]; },
                        [output] (int i, float x) { output[i] = x; });
        stage.upState = state;
        snapToZero (stage.upState, designs[s].up.total);
        input = output;
    }
    return stages[1].buffer.data();
}

void VoiceOversampler::down (float* samples, int n) noexcept
{
    jassert (n <= capacity);
    n = std::min (n, capacity);
    const auto& designs = getDesigns();
    for (int s = 1; s >= 0; --s)
    {
        auto& stage = stages[(size_t) s];
        const auto* input = stage.buffer.data();
        auto* output = s == 0 ? samples : stages[0].buffer.data();
        auto state = stage.downState;
        auto delay = stage.downDelay;
        stageDown<float> (designs[(size_t) s].down, state.data(), delay, n << s, [input] (int i) { return input[i]; },
                          [output] (int i, float x) { output[i] = x; });
        stage.downState = state;
        stage.downDelay = delay;
        snapToZero (stage.downState, designs[(size_t) s].down.total);
    }
}

void VoiceOversampler::upTogether (VoiceOversampler* const* oversamplers, const float* const* samples, int count, int n) noexcept
{
    if (count <= 0)
        return;
    if (count <= 4)
        return upLanes<1> (oversamplers, samples, count, n);
    if (count <= 8)
        return upLanes<2> (oversamplers, samples, count, n);
    upLanes<3> (oversamplers, samples, std::min (count, maximumLanes), n);
}

void VoiceOversampler::downTogether (VoiceOversampler* const* oversamplers, float* const* samples, int count, int n) noexcept
{
    if (count <= 0)
        return;
    if (count <= 4)
        return downLanes<1> (oversamplers, samples, count, n);
    if (count <= 8)
        return downLanes<2> (oversamplers, samples, count, n);
    downLanes<3> (oversamplers, samples, std::min (count, maximumLanes), n);
}

template <int groups>
void VoiceOversampler::upLanes (VoiceOversampler* const* oversamplers, const float* const* samples, int count, int n) noexcept
{
    constexpr int lanes = 4 * groups;
    std::array<VoiceOversampler*, (size_t) lanes> voices {};
    LaneBuffers<groups> buffers;
    for (int l = 0; l < lanes; ++l)
    {
        voices[(size_t) l] = oversamplers[l < count ? l : 0];
        buffers.input[(size_t) l] = samples[l < count ? l : 0];
        jassert (n <= voices[(size_t) l]->capacity);
        n = std::min (n, voices[(size_t) l]->capacity);
    }

    const auto& designs = getDesigns();
    for (size_t s = 0; s < 2; ++s)
    {
        const auto& sections = designs[s].up;
        const auto stateOf = [&] (int l) { return voices[(size_t) l]->stages[s].upState.data(); };
        std::array<Wide<groups>, maximumSections> state;
        loadStates<groups> (state.data(), sections.total, stateOf);
        for (int l = 0; l < lanes; ++l)
            buffers.output[(size_t) l] = voices[(size_t) l]->stages[s].buffer.data();

        stageUpLanes<groups> (sections, state.data(), n << s, buffers);

        storeStates<groups> (state.data(), sections.total, stateOf);
        for (int l = 0; l < count; ++l)
            snapToZero (voices[(size_t) l]->stages[s].upState, sections.total);
        for (int l = 0; l < lanes; ++l)
            buffers.input[(size_t) l] = buffers.output[(size_t) l];
    }
}

template <int groups>
void VoiceOversampler::downLanes (VoiceOversampler* const* oversamplers, float* const* samples, int count, int n) noexcept
{
    constexpr int lanes = 4 * groups;
    std::array<VoiceOversampler*, (size_t) lanes> voices {};
    std::array<float*, (size_t) lanes> finalOutputs {};
    for (int l = 0; l < lanes; ++l)
    {
        voices[(size_t) l] = oversamplers[l < count ? l : 0];
        finalOutputs[(size_t) l] = samples[l < count ? l : 0];
        jassert (n <= voices[(size_t) l]->capacity);
        n = std::min (n, voices[(size_t) l]->capacity);
    }

    const auto& designs = getDesigns();
    for (int s = 1; s >= 0; --s)
    {
        const auto& sections = designs[(size_t) s].down;
        const auto stageOf = [&] (int l) -> Stage& { return voices[(size_t) l]->stages[(size_t) s]; };
        const auto stateOf = [&] (int l) { return stageOf (l).downState.data(); };
        std::array<Wide<groups>, maximumSections> state;
        loadStates<groups> (state.data(), sections.total, stateOf);
        Wide<groups> delay;
        for (size_t g = 0; g < (size_t) groups; ++g)
            delay.v[g] = Float4::lanes (stageOf (4 * (int) g).downDelay, stageOf (4 * (int) g + 1).downDelay,
                                        stageOf (4 * (int) g + 2).downDelay, stageOf (4 * (int) g + 3).downDelay);

        LaneBuffers<groups> buffers;
        for (int l = 0; l < lanes; ++l)
        {
            buffers.input[(size_t) l] = stageOf (l).buffer.data();
            buffers.output[(size_t) l] = s == 0 ? finalOutputs[(size_t) l] : voices[(size_t) l]->stages[0].buffer.data();
        }

        stageDownLanes<groups> (sections, state.data(), delay, n << s, buffers);

        storeStates<groups> (state.data(), sections.total, stateOf);
        for (size_t g = 0; g < (size_t) groups; ++g)
        {
            float delays[4];
            delay.v[g].store (delays);
            for (int l = 0; l < 4; ++l)
                if (4 * (int) g + l < count)
                    stageOf (4 * (int) g + l).downDelay = delays[l];
        }
        for (int l = 0; l < count; ++l)
            snapToZero (stageOf (l).downState, sections.total);
    }
}
} // namespace osmira::dsp
