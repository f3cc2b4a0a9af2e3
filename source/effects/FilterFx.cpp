/*
 * Filters a block in place with one multichannel state-variable filter and blends the result with
 * the dry signal. At the start of each block the bound settings become targets for two glides,
 * cutoff and resonance. The sample loop steps both glides and reloads the filter only when the
 * mode or a glided value has moved. prepare must run first, since it sizes the filter and the
 * glides for the sample rate.
 */
#include "effects/FilterFx.h"

#include "utils/FastMath.h"

namespace osmira::dsp
{
FilterFx::FilterFx (EffectParameterSource& parameters)
{
    filter.setCutoffFrequency (1000.0f);
    filter.setResonance (1.0f / std::sqrt (2.0f));
    filter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);

    cutoffBinding.bind (parameters, "FilterFxCutoff");
    modeBinding.bind (parameters, "FilterFxMode", ParameterBinding::Kind::integer);
    resonanceBinding.bind (parameters, "FilterFxResonance");
    keyTrackBinding.bind (parameters, "FilterFxKeyTrack");

    setMix (1.0f);
}

float FilterFx::cutoffForControl (float control) noexcept
{
    return 16.0f * fastPow (1250.0f, std::pow (std::clamp (control, 0.0f, 1.0f), 0.5625645f));
}

void FilterFx::prepare (const juce::dsp::ProcessSpec& spec)
{
    MasterFxBase::prepare (spec);
    filter.prepare (spec);
    filter.reset();

    // Current settings at once, without a glide from 0.
    updateSettings();
    const auto oneMillisecond = (int) std::floor (spec.sampleRate * 0.001);
    cutoff.reset (oneMillisecond);
    resonance.reset (oneMillisecond);
    // Values that no glide reaches, so the first processed sample has to load the filter.
    lastMode = -1;
    lastCutoff = lastResonance = -1.0f;
}

void FilterFx::reset()
{
    // Clears only the filter's memory; glides and last loaded settings stay, so they still match
    // its coefficients.
    filter.reset();
}

void FilterFx::updateSettings()
{
    for (auto* binding : { &cutoffBinding, &modeBinding, &resonanceBinding, &keyTrackBinding })
        binding->update();

    auto control = cutoffBinding.getValue();
    const auto keyTrack = keyTrackBinding.getValue();
    if (keyTrack > 0.0f && keyTrackNote > 0.0f)
    {
        // Note 60 is neutral. At full tracking, note 72 adds 2 * 12 / 127, about 0.19, to the
        // control before it is mapped to Hz.
        const auto tracked = std::clamp ((keyTrackNote - 60.0f) / 127.0f + 0.5f, 0.0f, 1.0f);
        const auto offset = std::clamp ((tracked - 0.5f) * 2.0f * keyTrack, -1.0f, 1.0f);
        control = std::clamp (control + offset, 0.0f, 1.0f);
    }
    cutoff.setTarget (std::min (cutoffForControl (control), maximumCutoff (sampleRate)));
    // A setting of 0 still gives a Q of 0.1, which keeps the 1 / q in setFilter finite.
    resonance.setTarget (resonanceBinding.getValue() * 0.9f + 0.1f);
}

void FilterFx::setFilter (int mode, float cutoffHz, float q)
{
    switch (mode)
    {
        case (int) Mode::lowPass:
            filter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
            outputGain = 1.0f;
            break;
        case (int) Mode::highPass:
            filter.setType (juce::dsp::StateVariableTPTFilterType::highpass);
            outputGain = 1.0f;
            break;
        case (int) Mode::bandPass:
        case (int) Mode::notch:
            // The band-pass output peaks at Q: 1/Q makes the peak unity, and the notch exact.
            filter.setType (juce::dsp::StateVariableTPTFilterType::bandpass);
            outputGain = 1.0f / q;
            break;
        default:
            filter.setType (juce::dsp::StateVariableTPTFilterType::bandpass);
            break;
    }
    filter.setCutoffFrequency (std::min (cutoffHz, maximumCutoff (sampleRate)));
    filter.setResonance (q);
}

void FilterFx::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    updateSettings();

    auto& block = context.getOutputBlock();
    const auto samples = (int) block.getNumSamples();
    if (isBypassed() && isMixerSettled())
    {
        // The glides advance by the samples not processed, so they don't resume from an old
        // position.
        cutoff.skip (samples);
        resonance.skip (samples);
        return;
    }

    pushDrySamples (block);

    const auto mode = modeBinding.getIntValue();
    const auto channels = block.getNumChannels();
    for (int i = 0; i < samples; ++i)
    {
        const auto q = resonance.getNextValue();
        const auto f = cutoff.getNextValue();
        if (mode != lastMode || ! halvane::approximatelyEqual (f, lastCutoff) || ! halvane::approximatelyEqual (q, lastResonance))
        {
            lastMode = mode;
            lastCutoff = f;
            lastResonance = q;
            setFilter (mode, f, q);
        }

        // Channels run inside the sample loop because they share one set of coefficients, which
        // may change at each sample.
        for (size_t channel = 0; channel < channels; ++channel)
        {
            auto* data = block.getChannelPointer (channel);
            const auto input = data[i];
            const auto filtered = filter.processSample ((int) channel, input) * outputGain;
            data[i] = mode == (int) Mode::notch ? input - filtered : filtered;
        }
    }

    mixWetSamples (block);
}
} // namespace osmira::dsp
