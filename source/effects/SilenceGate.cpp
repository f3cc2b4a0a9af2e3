#include "effects/SilenceGate.h"

namespace osmira::dsp
{
void SilenceGate::markCleared() noexcept
{
    quietSamples = tail;
}

bool SilenceGate::shouldSkip (bool inputSilent, bool settled) noexcept
{
    if (! inputSilent || ! settled)
    {
        asleep = false;
        if (! inputSilent)
            quietSamples = 0;
        return false;
    }

    if (quietSamples >= tail)
        asleep = true;
    return asleep;
}

void SilenceGate::afterProcess (bool inputSilent, const juce::dsp::AudioBlock<float>& output) noexcept
{
    const auto samples = (int) output.getNumSamples();
    auto peak = 0.0f;
    for (size_t channel = 0; channel < output.getNumChannels(); ++channel)
    {
        const auto* data = output.getChannelPointer (channel);
        for (int i = 0; i < samples; ++i)
            peak = std::max (peak, std::abs (data[i]));
    }

    if (inputSilent && peak < threshold)
        quietSamples = std::min (tail, quietSamples + samples);
    else
        quietSamples = 0;
}

bool SilenceGate::isSilent (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto samples = (int) block.getNumSamples();
    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
    {
        const auto* data = block.getChannelPointer (channel);
        auto any = 0.0f;
        for (int i = 0; i < samples; ++i)
            any = std::max (any, std::abs (data[i]));
        if (any != 0.0f)
            return false;
    }
    return true;
}
} // namespace osmira::dsp
