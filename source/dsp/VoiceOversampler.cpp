/*
 * Raises a voice's signal to four times its rate in two half-band steps, and brings it back down
 * the same way. prepare must come first: it builds the shared filter designs and sizes the
 * buffers. An up pass leaves 4n samples in the second stage's buffer, and the next down pass takes
 * its input from that buffer, so work at the high rate is done there in place. up and down handle
 * one voice; upTogether and downTogether run several voices side by side in SIMD lanes, on the
 * same per-voice states and buffers.
 */
#include "VoiceOversampler.h"

#include "dsp/Float4.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <atomic>

#if OSMIRA_FLOAT4_SSE && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
 #include <immintrin.h>
 #define OSMIRA_VOICE_OVERSAMPLER_AVX 1
#else
 #define OSMIRA_VOICE_OVERSAMPLER_AVX 0
#endif

namespace osmira::dsp
{
namespace
{
    struct StageDesign
    {
        VoiceOversampler::Sections up, down;
    };

    // Packs both all-pass paths into one alpha array, the direct path's sections first, with
    // sections.direct marking where the delayed path begins. The filters' state arrays use the
    // same indices.
    VoiceOversampler::Sections design (float transitionWidth, float stopbandDecibels)
    {
        auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDecibels);
        VoiceOversampler::Sections sections;
        // Sections past maximumSections are dropped rather than written out of bounds, which would
        // change the filter; the first assertion below reports that in debug builds.
        const auto add = [&] (const auto& path, int first) {
            for (int i = first; i < path.size(); ++i)
                if (sections.total < VoiceOversampler::maximumSections)
                    sections.alpha[(size_t) sections.total++] = path.getObjectPointer (i)->coefficients[0];
        };
        add (structure.directPath, 0);
        sections.direct = sections.total;
        // Starts at 1 because the delayed path's first entry is its plain one-sample delay, not an
        // all-pass section. The stages supply that delay themselves: stageUp by writing this path
        // to the odd samples, stageDown through its delay variable.
        add (structure.delayedPath, 1);
        jassert (structure.directPath.size() + structure.delayedPath.size() - 1 <= VoiceOversampler::maximumSections);
        // The framework splits the sections between the paths by count, the direct path taking the odd one.
        jassert (sections.direct == sections.total - sections.total / 2);
        return sections;
    }

    /** The framework's settings for a maximum-quality two-stage polyphase IIR oversampler. */
    const std::array<StageDesign, 2>& getDesigns()
    {
        // Built on the first call, which allocates, and only read afterwards. The first entry
        // works next to the input rate, where wanted content can reach close to the cut, so its
        // transition is half as wide as the second's.
        static const std::array<StageDesign, 2> designs { StageDesign { design (0.10f * 0.5f, -90.0f), design (0.12f * 0.5f, -75.0f) },
                                                          StageDesign { design (0.10f, -80.0f), design (0.12f, -65.0f) } };
        return designs;
    }

    // The second argument serves only to pick the overload by type, so that allPass and stageDown
    // can be written once for float and Float4.
    inline float broadcast (float x, float) noexcept { return x; }
    inline Float4 broadcast (float x, Float4) noexcept { return Float4::fill (x); }

    /** Sections from .. to - 1 of a path on one sample, in the framework's order of operations. */
    template <typename T>
    forcedinline T allPass (T input, T* state, const VoiceOversampler::Sections& sections, int from, int to) noexcept
    {
        for (int s = from; s < to; ++s)
        {
            // One state per section is enough: with alpha 0.5 and state 0, an input of 1 gives
            // output 0.5 and leaves 1 - 0.5 * 0.5 = 0.75; a second 1 gives 0.5 + 0.75 = 1.25. A
            // constant input settles at gain 1. The state update needs the new output, so these
            // lines can't be swapped.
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
            // Both paths take the same input but own separate state ranges, 0 to direct - 1 and
            // direct to total - 1. Each path passes a constant at gain 1, so no make-up gain is
            // needed for doubling the rate.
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
            // Uses the delayed path's result from the previous turn, so it has to come before
            // delay is replaced. The last value is carried into the next block through the
            // reference; without that, each block would start with a wrong sample.
            write (i, (delay + direct) * broadcast (0.5f, direct));
            delay = delayed;
        }
    }

    /** The framework's denormal guard on the all-pass states after every block. */
    void snapToZero (std::array<float, VoiceOversampler::maximumSections>& state, int count) noexcept
    {
        // Values from -1e-8 to 1e-8 become 0. The negated test also clears a NaN, for which both
        // comparisons are false; an infinity stays.
        for (int s = 0; s < count; ++s)
            if (! (state[(size_t) s] < -1.0e-8f || state[(size_t) s] > 1.0e-8f))
                state[(size_t) s] = 0.0f;
    }
} // namespace

namespace lanesSse
{
    // The register type the included lane code is built on; lanesAvx includes the same text with
    // its own Ops. join and split convert between a register and width / 4 quads, so one quad here
    // and two there.
    struct Ops
    {
        using V = Float4;
        static constexpr int width = 4;
        static V fill (float x) noexcept { return Float4::fill (x); }
        static V join (const Float4* quads) noexcept { return quads[0]; }
        static void split (V v, Float4* quads) noexcept { quads[0] = v; }
    };

#include "VoiceOversamplerLanes.inl"
} // namespace lanesSse

#if OSMIRA_VOICE_OVERSAMPLER_AVX
 #pragma GCC push_options
 #pragma GCC target("avx")
namespace lanesAvx
{
    /** Eight floats in an AVX register; the operations round exactly as the scalar ones. */
    struct Float8
    {
        __m256 v;
    };

    inline Float8 operator+ (Float8 a, Float8 b) noexcept { return { _mm256_add_ps (a.v, b.v) }; }
    inline Float8 operator- (Float8 a, Float8 b) noexcept { return { _mm256_sub_ps (a.v, b.v) }; }
    inline Float8 operator* (Float8 a, Float8 b) noexcept { return { _mm256_mul_ps (a.v, b.v) }; }

    struct Ops
    {
        using V = Float8;
        static constexpr int width = 8;
        static V fill (float x) noexcept { return { _mm256_set1_ps (x) }; }
        // The cast leaves the upper half undefined until the insert fills it: quads[0] becomes
        // lanes 0 to 3 and quads[1] lanes 4 to 7, the order split restores.
        static V join (const Float4* quads) noexcept { return { _mm256_insertf128_ps (_mm256_castps128_ps256 (quads[0].v), quads[1].v, 1) }; }
        static void split (V v, Float4* quads) noexcept
        {
            quads[0].v = _mm256_castps256_ps128 (v.v);
            quads[1].v = _mm256_extractf128_ps (v.v, 1);
        }
    };

 #include "VoiceOversamplerLanes.inl"

    // Entry point for code outside the AVX region. Call it only when choosePass has returned avx,
    // since the instructions fault on a processor without them.
    void up (int groups, const VoiceOversampler::Sections& sections, float* const* states, const float* const* inputs, float* const* outputs,
             int n) noexcept
    {
        if (groups == 1)
            stageUpAny<1> (sections, states, inputs, outputs, n);
        else
            stageUpAny<2> (sections, states, inputs, outputs, n);
    }

    void down (int groups, const VoiceOversampler::Sections& sections, float* const* states, float* const* delays, const float* const* inputs,
               float* const* outputs, int n) noexcept
    {
        if (groups == 1)
            stageDownAny<1> (sections, states, delays, inputs, outputs, n);
        else
            stageDownAny<2> (sections, states, delays, inputs, outputs, n);
    }
} // namespace lanesAvx
 #pragma GCC pop_options
#endif

namespace
{
    /** How a pass runs: AVX registers of eight voices where the processor has them and more than four
        voices share the pass, else SSE registers of four. */
    struct PassShape
    {
        bool avx;
        // The number of registers worked on side by side, not of voices.
        int groups;
        int lanes() const noexcept { return (avx ? 8 : 4) * groups; }
    };

    // Relaxed order is enough because no other data depends on the flag. Each pass reads it once,
    // in choosePass, and both register widths keep their states in the voices, so it may change
    // between passes.
    std::atomic<bool> widerRegistersAllowed { true };

#if OSMIRA_VOICE_OVERSAMPLER_AVX
    // Asked once when the library loads, not on the audio thread (a function's static would take a lock).
    const bool processorHasAvx = []
    {
        // Needed because a static initialiser may run before the runtime has gathered the
        // processor's features.
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx") != 0;
    }();
#endif

    // Rounds the voices up to whole registers. Five voices give (5 + 7) / 8 = 1 AVX register or (5
    // + 3) / 4 = 2 SSE registers, eight lanes either way, three of them spare. Four voices fit one
    // SSE register, so AVX would gain nothing. The callers' arrays must hold the rounded-up lane
    // count, not just count.
    PassShape choosePass (int count) noexcept
    {
#if OSMIRA_VOICE_OVERSAMPLER_AVX
        if (processorHasAvx && count > 4 && widerRegistersAllowed.load (std::memory_order_relaxed))
            return { true, (count + 7) / 8 };
#endif
        return { false, (count + 3) / 4 };
    }

    // Turns the run-time group count into a template argument. The default case handles four
    // groups, 13 to 16 voices; a larger maximumLanes would need more cases.
    void upSse (int groups, const VoiceOversampler::Sections& sections, float* const* states, const float* const* inputs, float* const* outputs,
                int n) noexcept
    {
        switch (groups)
        {
            case 1: return lanesSse::stageUpAny<1> (sections, states, inputs, outputs, n);
            case 2: return lanesSse::stageUpAny<2> (sections, states, inputs, outputs, n);
            case 3: return lanesSse::stageUpAny<3> (sections, states, inputs, outputs, n);
            default: return lanesSse::stageUpAny<4> (sections, states, inputs, outputs, n);
        }
    }

    void downSse (int groups, const VoiceOversampler::Sections& sections, float* const* states, float* const* delays, const float* const* inputs,
                  float* const* outputs, int n) noexcept
    {
        switch (groups)
        {
            case 1: return lanesSse::stageDownAny<1> (sections, states, delays, inputs, outputs, n);
            case 2: return lanesSse::stageDownAny<2> (sections, states, delays, inputs, outputs, n);
            case 3: return lanesSse::stageDownAny<3> (sections, states, delays, inputs, outputs, n);
            default: return lanesSse::stageDownAny<4> (sections, states, delays, inputs, outputs, n);
        }
    }
} // namespace

void VoiceOversampler::allowWiderRegisters (bool allowed) noexcept
{
    widerRegistersAllowed.store (allowed, std::memory_order_relaxed);
}

void VoiceOversampler::prepare (int maximumBlockSize)
{
    // Called for its side effect: the designs are built here, so that the first block doesn't have
    // to allocate them.
    getDesigns();
    capacity = std::max (1, maximumBlockSize);
    // Each stage's buffer holds its high-rate side: twice the block for the first stage, four
    // times for the second. A block size of 0 still gets room for one sample.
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
    // In release builds a longer block is cut to capacity, and the samples beyond it are not
    // processed.
    n = std::min (n, capacity);
    const auto& designs = getDesigns();
    const float* input = samples;
    for (size_t s = 0; s < 2; ++s)
    {
        auto& stage = stages[s];
        auto* output = stage.buffer.data();
        auto state = stage.upState; // a local copy stays in registers: no output store can alias it
        // n << s is the stage's input count. With n = 64 the first stage turns 64 samples into 128
        // and the second 128 into 256.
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
    // Runs the stages in reverse: the second halves 4n samples into the first stage's buffer,
    // overwriting what up left there, then the first halves those 2n into samples.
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

// The first count oversamplers must be different objects, as two lanes with different input would
// write over each other's states and buffers. Voices beyond maximumLanes are left out.
void VoiceOversampler::upTogether (VoiceOversampler* const* oversamplers, const float* const* samples, int count, int n) noexcept
{
    count = std::min (count, maximumLanes);
    if (count <= 0)
        return;

    // Unused lanes repeat the first lane: the same inputs and states give the same values, written to
    // the same places.
    const auto shape = choosePass (count);
    std::array<VoiceOversampler*, maximumLanes> voices {};
    std::array<const float*, maximumLanes> inputs {};
    std::array<float*, maximumLanes> outputs {}, states {};
    for (int l = 0; l < shape.lanes(); ++l)
    {
        voices[(size_t) l] = oversamplers[l < count ? l : 0];
        inputs[(size_t) l] = samples[l < count ? l : 0];
        jassert (n <= voices[(size_t) l]->capacity);
        // All lanes run the same length, so the smallest capacity among the voices limits every
        // one of them.
        n = std::min (n, voices[(size_t) l]->capacity);
    }

    const auto& designs = getDesigns();
    for (size_t s = 0; s < 2; ++s)
    {
        const auto& sections = designs[s].up;
        for (int l = 0; l < shape.lanes(); ++l)
        {
            outputs[(size_t) l] = voices[(size_t) l]->stages[s].buffer.data();
            states[(size_t) l] = voices[(size_t) l]->stages[s].upState.data();
        }

#if OSMIRA_VOICE_OVERSAMPLER_AVX
        if (shape.avx)
            lanesAvx::up (shape.groups, sections, states.data(), inputs.data(), outputs.data(), n << s);
        else
#endif
            upSse (shape.groups, sections, states.data(), inputs.data(), outputs.data(), n << s);

        // Spare lanes share the first voice's state, so the real voices are enough here. The
        // pointer update below must cover the spare lanes too, because the next stage reads all of
        // them.
        for (int l = 0; l < count; ++l)
            snapToZero (voices[(size_t) l]->stages[s].upState, sections.total);
        for (int l = 0; l < shape.lanes(); ++l)
            inputs[(size_t) l] = outputs[(size_t) l];
    }
}

void VoiceOversampler::downTogether (VoiceOversampler* const* oversamplers, float* const* samples, int count, int n) noexcept
{
    count = std::min (count, maximumLanes);
    if (count <= 0)
        return;

    // Spare lanes repeat the first voice as in upTogether, including its final output, so they
    // store nothing outside that voice's own data.
    const auto shape = choosePass (count);
    std::array<VoiceOversampler*, maximumLanes> voices {};
    std::array<float*, maximumLanes> finalOutputs {};
    for (int l = 0; l < shape.lanes(); ++l)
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
        std::array<const float*, maximumLanes> inputs {};
        std::array<float*, maximumLanes> outputs {}, states {}, delays {};
        for (int l = 0; l < shape.lanes(); ++l)
        {
            auto& stage = voices[(size_t) l]->stages[(size_t) s];
            inputs[(size_t) l] = stage.buffer.data();
            outputs[(size_t) l] = s == 0 ? finalOutputs[(size_t) l] : voices[(size_t) l]->stages[0].buffer.data();
            states[(size_t) l] = stage.downState.data();
            // Passed by address, since the delayed path's last value has to be kept in the voice
            // for its next block.
            delays[(size_t) l] = &stage.downDelay;
        }

#if OSMIRA_VOICE_OVERSAMPLER_AVX
        if (shape.avx)
            lanesAvx::down (shape.groups, sections, states.data(), delays.data(), inputs.data(), outputs.data(), n << s);
        else
#endif
            downSse (shape.groups, sections, states.data(), delays.data(), inputs.data(), outputs.data(), n << s);

        for (int l = 0; l < count; ++l)
            snapToZero (voices[(size_t) l]->stages[(size_t) s].downState, sections.total);
    }
}
} // namespace osmira::dsp
