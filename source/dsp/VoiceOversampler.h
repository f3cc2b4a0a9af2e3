#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>

namespace osmira::dsp
{
/** A voice filter's 4x oversampler: one channel, two 2x stages of half-band polyphase IIR filters at
    maximum quality, latency not compensated. prepare() allocates; up/down are real-time safe. */
class VoiceOversampler
{
public:
    static constexpr int factor = 4;

    void prepare (int maximumBlockSize);
    void reset() noexcept;

    /** Up-samples n samples; returns the 4n high-rate samples (valid until the next call). */
    float* up (float* samples, int n) noexcept;

    /** Down-samples the high-rate samples of the last up() back into the n samples. */
    void down (float* samples, int n) noexcept;

    bool isPrepared() const noexcept { return oversampling != nullptr; }

private:
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampling;
    int capacity = 0;
};
} // namespace osmira::dsp
