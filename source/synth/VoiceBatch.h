#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace osmira::dsp
{
class Rev12Filter;
class Rev3Filter;
} // namespace osmira::dsp

namespace osmira::synth
{
class Voice;

/** Renders voices with their filters' oversamplers and stage equations run several voices at a time
    (dsp::VoiceOversampler, dsp::VoiceFilterBatch), across the voices of both layers: add() runs every
    voice's parameters, oscillators, mixer, noise and filter coefficients in voice order; finish() runs
    the filters' up-sampling, stages and down-sampling of everything added, then every voice's
    amplifier and pan into its own output in the order added. Each voice touches its layer's shared
    sources (wheel noise, random draws) in add(), in the same order as rendering the voices one by one,
    so the output is the same, sample for sample, as long as nothing else touches an added voice before
    finish(). Audio thread only. */
class VoiceBatch
{
public:
    /** Two layers of ten voices. */
    static constexpr int maximumVoices = 20;

    /** Renders numSamples of the voices (in index order) into output from startSample. */
    static void render (Voice* const* voices, int numVoices, juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept;

    /** The first part of rendering numSamples of the voices (in index order) into output from
        startSample; their filters and amplifiers wait for finish(). Voices added on a block of another
        length finish the ones already added first. */
    void add (Voice* const* voices, int numVoices, juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept;

    /** The filters of every voice added, together, then each voice's amplifier into its output. */
    void finish() noexcept;

    bool isPending() const noexcept { return numBatched > 0; }

private:
    struct Entry
    {
        Voice* voice;
        juce::AudioBuffer<float>* output;
        int startSample;
    };

    // Filled up to their counts only: clearing them would cost more than a block of sleeping voices.
    std::array<Entry, maximumVoices> batched;
    std::array<dsp::Rev12Filter*, maximumVoices> rev12Filters;
    std::array<dsp::Rev3Filter*, maximumVoices> rev3Filters;
    std::array<float*, maximumVoices> rev12Signals, rev3Signals;
    int numBatched = 0, numRev12 = 0, numRev3 = 0;
    int blockLength = 0;
};
} // namespace osmira::synth
