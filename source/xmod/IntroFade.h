#pragma once

namespace osmira::xmod
{
/** The fade-in of a cross-modulation LFO after a note start: the gain rises by 60 dB (0.001 to 1)
    exponentially over the intro time. Audio thread. */
class IntroFade
{
public:
    void setSampleRate (float newSampleRate) noexcept;
    void setTime (float seconds) noexcept;
    float getTime() const noexcept { return time; }

    /** Starts the fade again: at 0.001, or at 1 when the fade is shorter than a sample. */
    void restart() noexcept;
    /** Advances the gain by numSamples, at most to 1. */
    void advance (int numSamples) noexcept;
    double getGain() const noexcept { return gain; }

private:
    void updateMultiplier() noexcept;

    float sampleRate = 44100.0f;
    float time = 0.0f;
    float startLevel = 0.001f;
    double gain = 1.0;
    double multiplier = 1.0;
};
} // namespace osmira::xmod
