#pragma once

#include "AuditionPhrase.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>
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
    std::optional<double> velocityDifferenceDb; // loudness of a held key at velocity 120 minus at 30
    std::optional<double> velocityBrightness;   // centroid at velocity 120 over centroid at 30

    // A single key (C3 for a bass, C4 otherwise) held, struck short, and C7 held at two rates.
    bool pitchChecked = false;              // the patch plays the key as one pitch (no effect, arpeggio or chord)
    std::optional<double> pitchCents;       // the held key's pitch against the key and the patch's transposition
    double shortHitTailSeconds = 0.0;       // from the end of a short hit until 60 dB below its loudest moment
    bool shortHitTailEnded = true;
    double subsonicPeakDb = -std::numeric_limits<double>::infinity();    // peak below 20 Hz over the phrase
    double keySubsonicPeakDb = -std::numeric_limits<double>::infinity(); // the same over the held key and the hit
    std::optional<double> betweenHarmonicsDb;         // C7 at the standard rate
    std::optional<double> betweenHarmonicsDoubleRateDb; // C7 at twice the rate

    /** How much more power C7 holds between its harmonics at the standard rate than at twice the
        rate, in dB: what the upper partials fold back below half the rate. */
    std::optional<double> getAliasingDb() const;

    static constexpr double tailBelowLoudestDb = 60.0;
    static constexpr double stepSpanSeconds = 0.005;
    static constexpr double heldSeconds = 1.3;        // how long the single key is held, then let go
    static constexpr double heldRenderSeconds = 1.5;
    static constexpr double pitchFromSeconds = 0.7;   // the steady part of the held key
    static constexpr double shortHitSeconds = 0.25;
    static constexpr int highKey = 96;                // C7
    static constexpr double highSeconds = 0.5;
    static constexpr double highestPeriodRatio = 4.5; // C7's waveform may repeat up to two octaves and a fifth below it
    static constexpr double highFromSeconds = 0.1;    // past the attack
    static constexpr double subsonicHz = 20.0;
    static constexpr int subsonicFilterOrder = 8;     // 48 dB an octave: a C1 at 32.7 Hz lies 34 dB down
    static constexpr double highestHarmonicHz = 20000.0;
    static constexpr double harmonicBandShare = 0.01; // of the harmonic's frequency, each side
    static constexpr int harmonicBandBins = 6;        // each side, beyond the window's main lobe
    static constexpr double betweenHarmonicsFloorDb = -60.0;

    /** The sounds of the single key: held at velocity 120 and struck for shortHitSeconds, both at the
        standard rate, and C7 held at the standard rate and at twice it. */
    struct KeySounds
    {
        const juce::AudioBuffer<float>& held;
        const juce::AudioBuffer<float>& hit;
        const juce::AudioBuffer<float>& high;
        const juce::AudioBuffer<float>& highDoubleRate;
        double expectedHz;     // the held key's pitch with the patch's transposition
        double highExpectedHz; // C7's
    };

    /** Measures the single key's figures: pitch (when pitchChecked), the tail after the short hit,
        the sub-sonic peak and the power between C7's harmonics: the harmonics of the period the
        render at twice the rate repeats with (down to highestPeriodRatio below C7), or of C7 with
        the patch's transposition where it does not repeat. */
    void measureKey (const KeySounds& sounds, double sampleRate);

    /** The peak of the sound below subsonicHz (a Butterworth low-pass of subsonicFilterOrder) in dBFS. */
    static double measureSubsonicPeakDb (const juce::AudioBuffer<float>& sound, double sampleRate);

    /** The share of the power from 20 Hz to highestHarmonicHz that lies outside narrow bands around
        the harmonics of fundamentalHz, in dB, floored at betweenHarmonicsFloorDb; nothing for
        silence. Each band reaches harmonicBandShare of its harmonic's frequency and harmonicBandBins
        bins of a Blackman-Harris spectrum with bins about 5.9 Hz apart to either side. */
    static std::optional<double> measureBetweenHarmonicsDb (const juce::AudioBuffer<float>& sound, double sampleRate, double fundamentalHz);

    /** Measures the phrase's sound; hard and soft are the single key held at velocity 120 and at 30
        (both or neither). */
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
