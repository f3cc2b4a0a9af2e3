/*
 * Compresses a block in place and mixes it with the dry signal. Parameters are polled at the start
 * of each process call and become ramp targets; the ramps then feed the framework's compressor
 * sample by sample. The applied fields mirror what the compressor last received, and the change
 * tests depend on that match, so code that sets the compressor elsewhere must update them too.
 */
#include "effects/Compressor.h"

namespace osmira::dsp
{
Compressor::Compressor (EffectParameterSource& parameters)
{
    compressor.prepare ({ 44100.0, 512, 2 });
    compressor.setThreshold (0.0f);
    compressor.setRatio (1.0f);
    compressor.setAttack (1.0f);
    compressor.setRelease (100.0f);

    attack.bind (parameters, "CompressorAttack");
    release.bind (parameters, "CompressorRelease");
    ratioBinding.bind (parameters, "CompressorRatio");
    thresholdBinding.bind (parameters, "CompressorThreshold");
    gain.bind (parameters, "CompressorGain");
    mixBinding.bind (parameters, "CompressorMix");

    threshold.setTarget (0.0f);
    ratio.reset (0);
    ratio.setTarget (1.0f);
    makeUp.setTarget (0.0f);
}

void Compressor::prepare (const juce::dsp::ProcessSpec& spec)
{
    MasterFxBase::prepare (spec);
    compressor.prepare (spec);

    // The settings take their current values at once: no glide up from 0 dB and a silent make-up.
    updateParameters();
    const auto oneMillisecond = (int) std::floor (spec.sampleRate * 0.001);
    for (auto* ramp : { &threshold, &ratio, &makeUp })
        ramp->reset (oneMillisecond);
    // process passes on only values that have moved, so without this step a steady threshold or
    // ratio would never reach the compressor.
    appliedThreshold = threshold.getCurrent();
    appliedRatio = ratio.getCurrent();
    compressor.setThreshold (appliedThreshold);
    compressor.setRatio (appliedRatio);
}

void Compressor::reset()
{
    compressor.reset();
}

void Compressor::updateParameters()
{
    for (auto* binding : { &attack, &release, &ratioBinding, &thresholdBinding, &gain, &mixBinding })
        binding->update();

    threshold.setTarget (thresholdBinding.getValue());
    ratio.setTarget (std::max (1.0f, ratioBinding.getValue()));
    if (attack.getValue() != appliedAttack)
        compressor.setAttack (appliedAttack = attack.getValue());
    if (release.getValue() != appliedRelease)
        compressor.setRelease (appliedRelease = release.getValue());
    // 0 dB gives a gain of 1. With the floor this low, -100 dB still gives 0.00001, where the
    // default floor would give 0.
    makeUp.setTarget (juce::Decibels::decibelsToGain (gain.getValue(), -1000.0f));
    setMix (mixBinding.getValue());
}

void Compressor::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    updateParameters();

    auto& block = context.getOutputBlock();
    const auto samples = (int) block.getNumSamples();
    // A bypassed effect keeps running until its mix has settled; after that the ramps still
    // advance by the block's length, so their glides stay in time.
    if (isBypassed() && isMixerSettled())
    {
        threshold.skip (samples);
        ratio.skip (samples);
        makeUp.skip (samples);
        return;
    }

    pushDrySamples (block);

    const auto channels = block.getNumChannels();
    // Samples form the outer loop so that each ramp moves once per sample and the channels share
    // its value; the envelopes stay separate per channel.
    for (int i = 0; i < samples; ++i)
    {
        // The framework recomputes its derived values on every set: only set what has moved.
        const auto nextThreshold = threshold.getNextValue();
        if (nextThreshold != appliedThreshold)
        {
            appliedThreshold = nextThreshold;
            compressor.setThreshold (nextThreshold);
        }
        const auto nextRatio = ratio.getNextValue();
        if (nextRatio != appliedRatio)
        {
            appliedRatio = nextRatio;
            compressor.setRatio (nextRatio);
        }
        const auto makeUpGain = makeUp.getNextValue();

        for (size_t channel = 0; channel < channels; ++channel)
        {
            auto* data = block.getChannelPointer (channel);
            data[i] = compressor.processSample ((int) channel, data[i]) * makeUpGain;
        }
    }

    mixWetSamples (block);
}
} // namespace osmira::dsp
