/*
 * Raises a voice's block to four times its rate through two 2x stages of polyphase all-pass
 * filters, and brings it back down. up leaves its result in the second stage's buffer and returns
 * a pointer to it; the caller works on it there, and down reads that same buffer, so each down
 * belongs to the up before it with the same n. upTogether and downTogether do this for up to four
 * voices at once through the same stage templates. Filter states carry over from block to block,
 * and prepare must run before any of them.
 */
#include "ReferenceVoiceOversampler.h"

#include "dsp/Float4.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>

namespace osmira::dsp::reference
{
namespace
{
    struct StageDesign
    {
        VoiceOversampler::Sections up, down;
    };

    // Flattens both paths into one coefficient array: sections 0 to direct - 1 belong to the
    // direct path, the rest to the delayed path. The state arrays use the same indices, so the two
    // paths never touch each other's state.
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
        // Starts at 1 because the delayed path's first entry is a plain one-sample delay. stageUp
        // gets that delay by writing to the odd positions, stageDown by its delay variable.
        add (structure.delayedPath, 1);
        jassert (structure.directPath.size() + structure.delayedPath.size() - 1 <= VoiceOversampler::maximumSections);
        // The framework splits the sections between the paths by count, the direct path taking the odd one.
        jassert (sections.direct == sections.total - sections.total / 2);
        return sections;
    }

    /** The framework's settings for a maximum-quality two-stage polyphase IIR oversampler. */
    const std::array<StageDesign, 2>& getDesigns()
    {
        // Built once, on the first call. The stage next to the base rate has half the transition
        // width and a deeper stopband, since its images lie closest to the wanted signal; the
        // second stage works on a signal that fills only the lower half of its band.
        static const std::array<StageDesign, 2> designs { StageDesign { design (0.10f * 0.5f, -90.0f), design (0.12f * 0.5f, -75.0f) },
                                                          StageDesign { design (0.10f, -80.0f), design (0.12f, -65.0f) } };
        return designs;
    }

    // The second argument only selects the type, so allPass compiles for one voice or four.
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
            // Uses the section's input and its new output, so it must run before input is
            // overwritten for the next section. With alpha 0.5 and zero state, an input of 1 gives
            // output 0.5 and state 0.75; a following 0 then gives 0.75.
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
            // Both paths filter the same input sample: input 3 produces outputs 6 and 7.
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
            // Combines the direct path with the delayed result of the previous pair, so delay may
            // only be replaced after this write. The half keeps a constant signal at its level.
            write (i, (delay + direct) * broadcast (0.5f, direct));
            delay = delayed;
        }
    }

    /** The framework's denormal guard on the all-pass states after every block. */
    void snapToZero (std::array<float, VoiceOversampler::maximumSections>& state, int count) noexcept
    {
        // Written as a negated test so that a NaN, which fails both comparisons, is also set to
        // zero instead of circulating in the state.
        for (int s = 0; s < count; ++s)
            if (! (state[(size_t) s] < -1.0e-8f || state[(size_t) s] > 1.0e-8f))
                state[(size_t) s] = 0.0f;
    }

    /** Four lanes' states of one stage direction, loaded into registers and stored back. */
    struct LaneStates
    {
        std::array<Float4, VoiceOversampler::maximumSections> state;

        template <typename Get>
        LaneStates (int count, Get&& get) noexcept
        {
            // Transposes from one state array per voice to one register per section, with voice l
            // in lane l; storeTo does the reverse.
            for (int s = 0; s < count; ++s)
                state[(size_t) s] = Float4::lanes (get (0)[s], get (1)[s], get (2)[s], get (3)[s]);
        }

        template <typename Get>
        void storeTo (int count, Get&& get) const noexcept
        {
            for (int s = 0; s < count; ++s)
            {
                float lanes[4];
                state[(size_t) s].store (lanes);
                for (int l = 0; l < 4; ++l)
                    get (l)[s] = lanes[l];
            }
        }
    };

    Float4 gather (const float* const* sources, int index) noexcept
    {
        return Float4::lanes (sources[0][index], sources[1][index], sources[2][index], sources[3][index]);
    }

    void scatter (float* const* destinations, int index, Float4 values) noexcept
    {
        float lanes[4];
        values.store (lanes);
        for (int l = 0; l < 4; ++l)
            destinations[l][index] = lanes[l];
    }
} // namespace

void VoiceOversampler::prepare (int maximumBlockSize)
{
    // Forces the filter design now, because it allocates and up and down would otherwise trigger
    // it on their first call.
    getDesigns();
    capacity = std::max (1, maximumBlockSize);
    // Each stage doubles the length: a block of 64 needs 128 and then 256 samples.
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
        // Without this the first sample brought down after a reset would still contain half of an
        // old one.
        stage.downDelay = 0.0f;
    }
}

float* VoiceOversampler::up (const float* samples, int n) noexcept
{
    jassert (n <= capacity);
    // In release builds a block that is too long is cut to the prepared size, and the samples past
    // it are not processed.
    n = std::min (n, capacity);
    const auto& designs = getDesigns();
    const float* input = samples;
    for (size_t s = 0; s < 2; ++s)
    {
        auto& stage = stages[s];
        auto* output = stage.buffer.data();
        auto state = stage.upState; // a local copy stays in registers: no output store can alias it
        // n << s is the stage's input length: for n = 64, the first stage reads 64 and writes 128,
        // the second reads 128 and writes 256.
        stageUp<float> (designs[s].up, state.data(), n << s, [input] (int i) { return input[i]; },
                        [output] (int i, float x) { output[i] = x; });
        stage.upState = state;
        snapToZero (stage.upState, designs[s].up.total);
        input = output;
    }
    // Valid until the next prepare, and overwritten by the next up.
    return stages[1].buffer.data();
}

void VoiceOversampler::down (float* samples, int n) noexcept
{
    jassert (n <= capacity);
    n = std::min (n, capacity);
    const auto& designs = getDesigns();
    // Runs the stages backwards: 4n samples from the second buffer become 2n in the first,
    // overwriting what up left there, and then n in the caller's block.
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

// count may be at most 4, the number of lanes. All voices share one n, cut to the smallest
// capacity among them.
void VoiceOversampler::upTogether (VoiceOversampler* const* oversamplers, const float* const* samples, int count, int n) noexcept
{
    if (count <= 0)
        return;

    // Unused lanes repeat the first lane: the same inputs and states give the same values, written to
    // the same places.
    std::array<VoiceOversampler*, 4> lanes {};
    std::array<const float*, 4> inputs {};
    for (int l = 0; l < 4; ++l)
    {
        lanes[(size_t) l] = oversamplers[l < count ? l : 0];
        inputs[(size_t) l] = samples[l < count ? l : 0];
        jassert (n <= lanes[(size_t) l]->capacity);
        n = std::min (n, lanes[(size_t) l]->capacity);
    }

    const auto& designs = getDesigns();
    for (size_t s = 0; s < 2; ++s)
    {
        const auto& sections = designs[s].up;
        LaneStates states (sections.total, [&] (int l) { return lanes[(size_t) l]->stages[s].upState.data(); });
        std::array<float*, 4> outputs {};
        for (int l = 0; l < 4; ++l)
            outputs[(size_t) l] = lanes[(size_t) l]->stages[s].buffer.data();

        stageUp<Float4> (sections, states.state.data(), n << s, [&] (int i) { return gather (inputs.data(), i); },
                         [&] (int i, Float4 x) { scatter (outputs.data(), i, x); });

        states.storeTo (sections.total, [&] (int l) { return lanes[(size_t) l]->stages[s].upState.data(); });
        // Covers only the real voices, since the repeated lanes point at the first voice's
        // objects.
        for (int l = 0; l < count; ++l)
        {
            snapToZero (lanes[(size_t) l]->stages[s].upState, sections.total);
            inputs[(size_t) l] = lanes[(size_t) l]->stages[s].buffer.data();
        }
        // Repeated lanes must follow the first lane to its new input, or their values would differ
        // from it and overwrite its output. With three voices, lane 3 keeps mirroring lane 0.
        for (int l = count; l < 4; ++l)
            inputs[(size_t) l] = inputs[0];
    }
}

void VoiceOversampler::downTogether (VoiceOversampler* const* oversamplers, float* const* samples, int count, int n) noexcept
{
    if (count <= 0)
        return;

    std::array<VoiceOversampler*, 4> lanes {};
    std::array<float*, 4> finalOutputs {};
    for (int l = 0; l < 4; ++l)
    {
        lanes[(size_t) l] = oversamplers[l < count ? l : 0];
        finalOutputs[(size_t) l] = samples[l < count ? l : 0];
        jassert (n <= lanes[(size_t) l]->capacity);
        n = std::min (n, lanes[(size_t) l]->capacity);
    }

    const auto& designs = getDesigns();
    for (int s = 1; s >= 0; --s)
    {
        const auto& sections = designs[(size_t) s].down;
        const auto stageOf = [&] (int l) -> Stage& { return lanes[(size_t) l]->stages[(size_t) s]; };
        LaneStates states (sections.total, [&] (int l) { return stageOf (l).downState.data(); });
        // Each voice carries its own last delayed sample across blocks.
        auto delay = Float4::lanes (stageOf (0).downDelay, stageOf (1).downDelay, stageOf (2).downDelay, stageOf (3).downDelay);
        std::array<const float*, 4> inputs {};
        std::array<float*, 4> outputs {};
        for (int l = 0; l < 4; ++l)
        {
            inputs[(size_t) l] = stageOf (l).buffer.data();
            // The last stage writes straight into the callers' blocks, the one before it into the
            // first stage's buffers.
            outputs[(size_t) l] = s == 0 ? finalOutputs[(size_t) l] : lanes[(size_t) l]->stages[0].buffer.data();
        }

        stageDown<Float4> (sections, states.state.data(), delay, n << s, [&] (int i) { return gather (inputs.data(), i); },
                           [&] (int i, Float4 x) { scatter (outputs.data(), i, x); });

        states.storeTo (sections.total, [&] (int l) { return stageOf (l).downState.data(); });
        float delays[4];
        delay.store (delays);
        for (int l = 0; l < count; ++l)
        {
            stageOf (l).downDelay = delays[l];
            snapToZero (stageOf (l).downState, sections.total);
        }
    }
}
} // namespace osmira::dsp::reference
