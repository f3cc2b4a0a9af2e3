#pragma once

#include "AuditionPhrase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace osmira::factorycheck
{
/** One patch file played with one phrase on an instrument of its own, at a given rate and a fixed block size.
    Construction loads the patch as the browser would and prepares the instrument (message thread);
    render() may then run on any one thread. */
class PatchAudition
{
public:
    static constexpr double standardRate = 48000.0;
    static constexpr int blockSize = 512;

    /** Loads patch; isLoaded() tells whether that worked. */
    PatchAudition (const juce::File& patch, AuditionPhrase phrase, double seconds, double sampleRate = standardRate);
    ~PatchAudition();

    bool isLoaded() const noexcept { return loaded; }

    /** The stereo sound of the phrase from its first note for the given number of seconds. */
    juce::AudioBuffer<float> render();

private:
    std::unique_ptr<juce::AudioProcessor> processor;
    AuditionPhrase phrase;
    double seconds, sampleRate;
    bool loaded = false;

    juce::MidiMessageSequence createSequence() const;
};
} // namespace osmira::factorycheck
