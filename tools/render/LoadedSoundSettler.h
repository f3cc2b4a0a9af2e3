#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Runs silence through a prepared processor until a patch or state just loaded has faded in and
    its values have settled (at least 0.1 s, the parameters' smoothing; at most 5 s), so that a
    render's time 0 starts on the settled sound and a note at 0 s sounds. Call from the thread that
    renders. */
class LoadedSoundSettler
{
public:
    static void settle (juce::AudioProcessor& processor, juce::AudioBuffer<float>& block, juce::MidiBuffer& midi, double sampleRate);
};
