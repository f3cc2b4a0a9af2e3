/*
 * Connects four parameters to the chorus engine and carries each audio block through it at twice
 * the sample rate. A block is upsampled, interleaved into frames, run through the engine, split
 * into channels again, downsampled in place and handed to the slot mixer. Parameter callbacks
 * write straight into the engine, so prepare and reset finish by applying them all again.
 */
#include "effects/Chorus.h"

namespace osmira::dsp
{
Chorus::Chorus (EffectParameterSource& parameters)
{
    depth.bind (parameters, "ChorusDpth");
    mode.bind (parameters, "ChorusMode", ParameterBinding::Kind::integer);
    rate.bind (parameters, "ChorusRate");
    mixBinding.bind (parameters, "ChorusMix");

    // A value of 0 gives 0.2 ms and 1 gives 2.0 ms, the longest depth the engine's ring is sized
    // for.
    depth.onChange = [this] (float v) { engine.setDepthMs (v * 1.8f + 0.2f); };
    mode.onChange = [this] (float v) { engine.setMode ((int) v); };
    rate.onChange = [this] (float v) { engine.setRateHz (v); };
    // The cast truncates to whole percent: 0.999 becomes 99.
    mixBinding.onChange = [this] (float v) { engine.setMixPercent ((int) (v * 100.0f)); };

    applyAll();
    engine.clear();
    setMix (1.0f);
}

void Chorus::applyAll()
{
    depth.apply();
    mode.apply();
    rate.apply();
    mixBinding.apply();
}

void Chorus::prepare (const juce::dsp::ProcessSpec& spec)
{
    MasterFxBase::prepare (spec);
    engine.setSampleRate ((float) spec.sampleRate);

    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR);
    oversampler->initProcessing (spec.maximumBlockSize);
    oversampler->reset();

    maximumBlockSize = (int) spec.maximumBlockSize;
    // Four floats per base-rate sample, two channels times two sub-samples: a block of 512 needs
    // 2048.
    interleavedIn.assign ((size_t) maximumBlockSize * 4, 0.0f);
    interleavedOut.assign ((size_t) maximumBlockSize * 4, 0.0f);
    // Must come after setSampleRate, because the engine's sweep rate is derived from the sample
    // rate when the rate parameter is applied.
    reset();
}

void Chorus::reset()
{
    std::fill (interleavedIn.begin(), interleavedIn.end(), 0.0f);
    std::fill (interleavedOut.begin(), interleavedOut.end(), 0.0f);
    if (oversampler != nullptr)
        oversampler->reset();
    // Clearing cancels a running mix ramp and leaves the engine dry, so the settings are applied
    // afterwards to start the fade again.
    engine.clear();
    applyAll();
}

void Chorus::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // Updated ahead of the bypass test so that settings stay current while bypassed.
    for (auto* binding : { &depth, &mode, &rate, &mixBinding })
        binding->update();

    if (isBypassed() && isMixerSettled())
        return;

    auto& block = context.getOutputBlock();
    const auto samples = (int) block.getNumSamples();
    // The block passes through unchanged when unprepared or larger than the work buffers allow.
    if (oversampler == nullptr || samples > maximumBlockSize)
        return;

    // The dry samples must be taken now, since downsampling later overwrites this block.
    pushDrySamples (block);

    auto up = oversampler->processSamplesUp (block);
    const auto subSamples = (int) up.getNumSamples(); // 2 x samples
    const auto stereo = block.getNumChannels() >= 2 && up.getNumChannels() >= 2;
    const auto* left = up.getChannelPointer (0);
    const auto* right = stereo ? up.getChannelPointer (1) : left;
    for (int i = 0; i < subSamples; ++i)
    {
        interleavedIn[(size_t) (i * 2)] = left[i];
        interleavedIn[(size_t) (i * 2 + 1)] = right[i];
    }

    // The count is in frames of left, right, left, right: 64 samples give 128 sub-samples per
    // channel and 64 frames.
    engine.processFrames (interleavedIn.data(), interleavedOut.data(), samples);

    if (stereo)
    {
        auto* outLeft = up.getChannelPointer (0);
        auto* outRight = up.getChannelPointer (1);
        for (int i = 0; i < subSamples; ++i)
        {
            outLeft[i] = interleavedOut[(size_t) (i * 2)];
            outRight[i] = interleavedOut[(size_t) (i * 2 + 1)];
        }
    }
    else
    {
        // A mono layer hears the engine's right output.
        auto* out = up.getChannelPointer (0);
        for (int i = 0; i < subSamples; ++i)
            out[i] = interleavedOut[(size_t) (i * 2 + 1)];
    }
    oversampler->processSamplesDown (block);

    mixWetSamples (block);
}
} // namespace osmira::dsp
