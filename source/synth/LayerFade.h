#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace osmira::synth
{
/** A layer's mute ramp for patch loads: fades out within 13 ms, stays silent until the layer's patch
    has been applied, then fades back in over 0.5 s. Requests come from any thread (atomics); process
    and the state queries run on the audio thread. */
class LayerFade
{
public:
    static constexpr double fadeOutSeconds = 0.013;
    static constexpr double fadeInSeconds = 0.5;

    enum State
    {
        open = 0,
        fadingOut = 1,
        muted = 2,
        fadingIn = 3
    };

    void prepare (double sampleRate) noexcept { rate = sampleRate; }

    /** Any thread. */
    void requestFadeOut() noexcept { requests.fetch_or (fadeOutBit); }
    /** Any thread. A fade in requested while fading out waits until the layer is silent. */
    void requestFadeIn() noexcept { requests.fetch_or (fadeInBit); }

    /** Audio thread: takes pending requests and ramps (or clears) numSamples of the buffer from start. */
    void process (juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept;

    /** Audio thread, at the start of a block (process also does it): takes pending requests, so a
        fade out requested together with a reset is under way before the reset runs. */
    void takeRequests() noexcept;

    /** Audio thread: true while a fade out has not yet reached silence. */
    bool isFadingOut() const noexcept { return state == fadingOut; }
    State getState() const noexcept { return state; }
    float getGain() const noexcept { return gain; }

private:
    static constexpr int fadeOutBit = 1, fadeInBit = 2;

    std::atomic<int> requests { 0 };
    State state = open;
    float gain = 1.0f, step = 0.0f;
    double rate = 44100.0;
};
} // namespace osmira::synth
