#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace osmira::factorycheck
{
/** Butterworth low- and high-pass filters of an even order, run over a whole sound, each channel on
    its own. The sections run in double precision: a corner of 20 Hz at 48 kHz puts the poles too
    close to the unit circle for single precision. */
class ButterworthFilter
{
public:
    /** The sound below hz, falling 6 x order dB an octave above it. */
    static juce::AudioBuffer<float> lowPassed (const juce::AudioBuffer<float>& audio, double hz, double sampleRate, int order);

    /** The sound above hz, falling 6 x order dB an octave below it. */
    static juce::AudioBuffer<float> highPassed (const juce::AudioBuffer<float>& audio, double hz, double sampleRate, int order);

private:
    static juce::AudioBuffer<float> filtered (const juce::AudioBuffer<float>& audio, double hz, double sampleRate, int order, bool high);
};
} // namespace osmira::factorycheck
