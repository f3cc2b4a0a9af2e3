/*
 * Decides from block to block whether an effect may sleep. The caller asks shouldSkip before
 * running the effect and reports the result through afterProcess; both share quietSamples, the
 * length of the current quiet stretch.
 */
#include "effects/SilenceGate.h"

#include <cstdint>
#include <cstring>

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
        // A glide wakes the effect but keeps the quiet count, so a full count lets it sleep again
        // once the glide ends.
        if (! inputSilent)
            quietSamples = 0;
        return false;
    }

    if (quietSamples >= tail)
        asleep = true;
    return asleep;
}

bool SilenceGate::afterProcess (bool inputSilent, const juce::dsp::AudioBlock<float>& output) noexcept
{
    const auto samples = (int) output.getNumSamples();
    auto peak = 0.0f;
    for (size_t channel = 0; channel < output.getNumChannels(); ++channel)
    {
        const auto* data = output.getChannelPointer (channel);
        for (int i = 0; i < samples; ++i)
            peak = std::max (peak, std::abs (data[i]));
    }

    // Capping at the tail keeps a long silence from overflowing the count: with a tail of 480,
    // blocks of 256 give 256, then 480.
    if (inputSilent && peak < threshold)
        quietSamples = std::min (tail, quietSamples + samples);
    else
        quietSamples = 0;

    return peak == 0.0f;
}

void SilenceGate::silenceOutput (bool inputSilent, bool heldNoSound, const juce::dsp::AudioBlock<float>& output) noexcept
{
    if (inputSilent && heldNoSound)
        output.clear();
}

bool SilenceGate::isSilent (const juce::dsp::AudioBlock<float>& block) noexcept
{
    // Any bit other than a sign bit means sound (NaN and infinity included).
    const auto samples = (int) block.getNumSamples();
    std::uint32_t bits = 0;
    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
    {
        const auto* data = block.getChannelPointer (channel);
        for (int i = 0; i < samples; ++i)
        {
            std::uint32_t word;
            std::memcpy (&word, data + i, sizeof (word));
            // Gathers the bits of all samples: -0.0 is 0x80000000, which the mask below turns into
            // zero.
            bits |= word;
        }
    }
    return (bits & 0x7fffffffu) == 0;
}
} // namespace osmira::dsp
