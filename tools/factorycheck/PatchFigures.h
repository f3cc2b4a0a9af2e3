#pragma once

#include "AuditionPhrase.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace osmira::factorycheck
{
/** What a sound designer measures on a patch played with its category's phrase. */
struct PatchFigures
{
    juce::String name, category;
    double promisedTailSeconds = 0.0;
    bool velocitySensitive = false;

    std::optional<double> loudness; // integrated, LUFS, over the phrase and half a second after it
    double peakDb = 0.0;            // sample peak, dBFS
    double centroidHz = 0.0;        // power-weighted mean frequency
    double dcOffset = 0.0;          // the larger of the two channels' means, as a magnitude
    double shareBelow20Hz = 0.0;    // of the power, 0 to 1
    double shareBelow120Hz = 0.0;   // of the power, 0 to 1: where a bass has its weight
    double tailSeconds = 0.0;       // from the last key let go until 60 dB below the loudest moment
    bool tailEnded = false;         // false when the sound still rang at the end of the render
    double noteOffStepDb = 0.0;     // the largest fall over 5 ms at a key's release, in any band
    juce::String noteOffStepWhere;  // the band and the release it was found at
    std::optional<double> velocityDifferenceDb; // loudness at velocity 1.0 minus at 0.25
    std::optional<double> velocityBrightness;   // centroid at velocity 1.0 over centroid at 0.25

    static constexpr double tailBelowLoudestDb = 60.0;
    static constexpr double stepSpanSeconds = 0.005;

    /** Measures the phrase's sound; hard and soft are the phrase played with every key at velocity 1.0
        and at 0.25 (both or neither). */
    static PatchFigures measure (const juce::String& name, const juce::String& category, const AuditionPhrase& phrase,
                                 const juce::AudioBuffer<float>& sound, double sampleRate,
                                 const juce::AudioBuffer<float>* hard, const juce::AudioBuffer<float>* soft);

    /** The largest fall of the level at a key's release: the level over the window just before the
        release against the level over the window that starts stepSpanSeconds after it, each window as
        long as a period of the phrase's lowest note and at least 5 ms; over the whole band and above
        1 kHz and 5 kHz. A band is not looked at where it holds nothing within 50 dB of the whole band's
        loudest moment, nor at a release where it lies more than 30 dB below the whole band (masked).
        Releases followed by a new key before the second window ends are skipped. */
    static double measureNoteOffStep (const AuditionPhrase& phrase, const juce::AudioBuffer<float>& sound, double sampleRate,
                                      juce::String* where = nullptr);
};
} // namespace osmira::factorycheck
