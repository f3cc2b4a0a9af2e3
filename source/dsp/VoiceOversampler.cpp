#include "VoiceOversampler.h"

namespace osmira::dsp
{
void VoiceOversampler::prepare (int maximumBlockSize)
{
    oversampling = std::make_unique<juce::dsp::Oversampling<float>> (
        1, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    capacity = std::max (1, maximumBlockSize);
    oversampling->initProcessing (static_cast<size_t> (capacity));
    oversampling->reset();
}

void VoiceOversampler::reset() noexcept
{
    if (oversampling != nullptr)
        oversampling->reset();
}

float* VoiceOversampler::up (float* samples, int n) noexcept
{
    jassert (n <= capacity);
    float* channels[] = { samples };
    juce::dsp::AudioBlock<float> block (channels, 1, static_cast<size_t> (n));
    return oversampling->processSamplesUp (block).getChannelPointer (0);
}

void VoiceOversampler::down (float* samples, int n) noexcept
{
    float* channels[] = { samples };
    juce::dsp::AudioBlock<float> block (channels, 1, static_cast<size_t> (n));
    oversampling->processSamplesDown (block);
}
} // namespace osmira::dsp
