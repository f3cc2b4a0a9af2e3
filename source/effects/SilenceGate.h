#pragma once

#include <juce_dsp/juce_dsp.h>

namespace osmira::dsp
{
/** Lets an effect stop computing while nothing sounds through it. Once its input has been exactly
    silent, and its output below -120 dBFS, for longer than its tail (the longest time the effect can hold
    sound back before it comes out), the effect sleeps: its state is kept as it is and the chain skips it,
    so silence in gives bit-exact silence out, until a block with any sound arrives and it runs on from
    where it stopped. What sleeping drops is only the part of a tail below -120 dBFS. Audio thread. */
class SilenceGate
{
public:
    static constexpr float threshold = 1.0e-6f; // -120 dBFS

    /** The longest time, in samples, between sound going in and its last audible trace coming out. */
    void setTail (int samples) noexcept { tail = std::max (0, samples); }

    /** A cleared effect holds no sound: with silent input it can sleep at once. */
    void markCleared() noexcept;

    /** Before the effect runs: true when it sleeps through this block. An input with sound wakes it.
        settled: nothing in the effect (mix, level) is still gliding. */
    bool shouldSkip (bool inputSilent, bool settled) noexcept;

    /** After the effect ran on a block: counts the quiet time towards sleep; true when the output is
        exactly silent. */
    bool afterProcess (bool inputSilent, const juce::dsp::AudioBlock<float>& output) noexcept;

    bool isAsleep() const noexcept { return asleep; }

    /** True when the input has been exactly silent, and the output below -120 dBFS, for at least the
        tail: whatever the effect still holds is below -120 dBFS, as when it sleeps. */
    bool holdsNoSound() const noexcept { return quietSamples >= tail; }

    /** For an effect that runs although it holds no sound (a glide keeps it awake): silent input gives
        exact silence out, as it would asleep, so the effects after it can sleep too. The effect itself
        ran, so its glides and state move on as before. holdsNoSound: holdsNoSound() before it ran. */
    static void silenceOutput (bool inputSilent, bool heldNoSound, const juce::dsp::AudioBlock<float>& output) noexcept;

    /** True when every sample of every channel is exactly zero. */
    static bool isSilent (const juce::dsp::AudioBlock<float>& block) noexcept;

private:
    int tail = 0;
    int quietSamples = 0;
    bool asleep = false;
};
} // namespace osmira::dsp
