#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace osmira::synth
{
class Voice;

/** Renders a layer's voices with their filters' oversamplers and stage equations run several voices
    at a time (dsp::VoiceOversampler, dsp::VoiceFilterBatch): first every voice's parameters,
    oscillators, mixer, noise and filter coefficients in voice order, then the filters' up-sampling,
    stages and down-sampling together, then every voice's amplifier and pan in voice order. Each voice touches the layer's shared sources (wheel noise,
    random draws) in the same order as rendering the voices one by one, so the output is the same,
    sample for sample. Audio thread only. */
class VoiceBatch
{
public:
    /** Renders numSamples of the voices (in index order) into output from startSample. */
    static void render (Voice* const* voices, int numVoices, juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept;
};
} // namespace osmira::synth
