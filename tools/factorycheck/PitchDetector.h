#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace osmira::factorycheck
{
/** The pitch a listener hears in a steady stretch of a note, found with YIN (de Cheveigné and
    Kawahara, 2002): the cumulative-mean-normalised difference of the sound with itself shifted by
    each lag, the first dip below a threshold taken as the period and refined between samples with a
    parabola through its neighbours. A missing or weak fundamental still gives the period of the
    whole waveform, and the first dip keeps a note from being heard an octave low. */
class PitchDetector
{
public:
    static constexpr double lowestHz = 40.0;
    static constexpr double highestHz = 2500.0;
    static constexpr double threshold = 0.15;     // of the normalised difference
    static constexpr double unvoicedAbove = 0.45; // no dip this deep: no pitch in the frame

    static constexpr double cleanBelow = 0.01; // a frame this periodic at the period found keeps it

    /** The pitch between lowest and highest Hz of one frame of numSamples mono samples (at least
        twice the longest period), or nothing when the frame is silent or holds no period: the
        normalised difference at the period found lies above voicedBelow. With wholePeriod, a frame that repeats
        less cleanly at the period found (a difference above cleanBelow) than at twice it gets the
        longer period: a short frame caught where two beating oscillators cancel each other's odd
        harmonics is then not heard an octave up, while a clean tone keeps its own. */
    static std::optional<double> detectFrame (const float* samples, int numSamples, double sampleRate,
                                              double lowest = lowestHz, double highest = highestHz,
                                              double voicedBelow = unvoicedAbove, bool wholePeriod = false);

    /** The pitch between lowest and highest Hz of the sound between fromSeconds and toSeconds
        (channels summed) taken as one frame, or nothing. */
    static std::optional<double> measure (const juce::AudioBuffer<float>& audio, double sampleRate, double fromSeconds, double toSeconds,
                                          double lowest = lowestHz, double highest = highestHz);

    /** Cents from expectedHz to hz. */
    static double toCents (double hz, double expectedHz);
};
} // namespace osmira::factorycheck
