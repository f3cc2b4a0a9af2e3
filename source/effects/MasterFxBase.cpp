/*
 * Wraps a dry/wet mixer and keeps its own count of how many samples the mixer's gain glide still
 * needs. The dry signal has to be pushed before the effect overwrites the block; mixing in the wet
 * result then also runs the count down, and a changed wet proportion restarts it.
 */
#include "effects/MasterFxBase.h"

namespace osmira::dsp
{
namespace
{
constexpr double mixerGlideSeconds = 0.05; // the mixer's own smoothing time
}

MasterFxBase::MasterFxBase()
{
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::linear);
    mixer.setWetMixProportion (0.0f);
    mixerRampLength = (int) std::floor (sampleRate * mixerGlideSeconds);
}

void MasterFxBase::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    mixer.prepare (spec);
    // At 48000 Hz the glide lasts 2400 samples.
    mixerRampLength = (int) std::floor (sampleRate * mixerGlideSeconds);
    rampSamplesLeft = 0;
}

void MasterFxBase::setWetProportion (float proportion)
{
    const auto clamped = juce::jlimit (0.0f, 1.0f, proportion);
    mixer.setWetMixProportion (clamped);

    // The mixer's smoothers restart only when their target changes: mirror that to know when they settle.
    if (clamped != wetProportion)
        rampSamplesLeft = mixerRampLength;
    wetProportion = clamped;
}

void MasterFxBase::setMix (float newMix)
{
    mix = newMix;
    // While bypassed only the stored mix changes, so the wet proportion stays where it was.
    if (! bypassed)
        setWetProportion (newMix);
}

void MasterFxBase::pushDrySamples (const juce::dsp::AudioBlock<float>& block)
{
    mixer.pushDrySamples (block);
}

void MasterFxBase::mixWetSamples (juce::dsp::AudioBlock<float>& block)
{
    mixer.mixWetSamples (block);
    rampSamplesLeft = std::max (0, rampSamplesLeft - (int) block.getNumSamples());
}
} // namespace osmira::dsp
