/*
 * Provides the dry/wet mixing that derived effects wrap around their own processing. A derived
 * effect calls storeDry while the block still holds the input, overwrites the block with its wet
 * signal, then calls mixWithDry; both share workBuffer, which prepare must have sized first.
 */
#include "effects/AuxFxBase.h"

AuxFxBase::AuxFxBase()
{
    levelGain.setRampDurationSeconds (0.05);
    levelGain.setGainLinear (0.0f);
}

void AuxFxBase::prepare (const juce::dsp::ProcessSpec& spec)
{
    levelGain.prepare (spec);
    levelGain.setRampDurationSeconds (0.05);
    levelGain.reset();

    const auto channels = (int) spec.numChannels;
    const auto samples = (int) spec.maximumBlockSize;
    // Resizing only on a changed shape avoids needless reallocation.
    if (workBuffer.getNumChannels() != channels || workBuffer.getNumSamples() != samples)
        workBuffer.setSize (channels, samples);
    workBuffer.clear();
}

void AuxFxBase::reset()
{
    levelGain.reset();
    workBuffer.clear();
}

void AuxFxBase::storeDry (const juce::dsp::ProcessContextReplacing<float>& context)
{
    const auto& block = context.getOutputBlock();
    // Both counts are limited to what the buffer holds, so channels or samples beyond the prepared
    // size are not stored.
    const auto channels = std::min ((int) block.getNumChannels(), workBuffer.getNumChannels());
    const auto samples = std::min ((int) block.getNumSamples(), workBuffer.getNumSamples());
    for (int channel = 0; channel < channels; ++channel)
        juce::FloatVectorOperations::copy (workBuffer.getWritePointer (channel), block.getChannelPointer ((size_t) channel),
                                           samples);
}

void AuxFxBase::mixWithDry (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // The gain must run before the dry signal is added, or it would scale both: wet 0.5 at level
    // 0.5 plus dry 0.2 gives 0.45.
    levelGain.process (context);

    const auto& block = context.getOutputBlock();
    const auto channels = std::min ((int) block.getNumChannels(), workBuffer.getNumChannels());
    const auto samples = std::min ((int) block.getNumSamples(), workBuffer.getNumSamples());
    for (int channel = 0; channel < channels; ++channel)
        juce::FloatVectorOperations::add (block.getChannelPointer ((size_t) channel), workBuffer.getReadPointer (channel),
                                          samples);
}
