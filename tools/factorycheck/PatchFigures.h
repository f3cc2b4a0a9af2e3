#pragma once

#include "AuditionPhrase.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>
#include <optional>
#include <vector>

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

    // A single key (C3 for a bass, C4 otherwise) held, struck short, struck again softer while it
    // sounds, a bass's key an octave lower held, and C7 held at two rates.
    bool pitchChecked = false;              // the patch plays the key as one pitch (no effect, arpeggio or chord)
    std::optional<double> pitchCents;       // the held key's pitch against the key and the patch's transposition
    std::optional<double> lowPitchCents;    // the same for a bass's key an octave lower (C2)
    double shortHitTailSeconds = 0.0;       // from the end of a short hit until 60 dB below its loudest moment
    bool shortHitTailEnded = true;
    bool keyUpPitchChecked = false;         // no arpeggiator or chord generator turns the key into other notes
    std::optional<double> keyUpPitchMove;   // semitones: the largest move of the pitch over 10 ms around the short hit's key-up
    std::optional<double> strikeClickDb;    // the key struck again softer while it sounds: the burst above 2 kHz at the strike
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
    static constexpr int lowKeyBelow = 12;            // a bass's second key lies an octave below its single key
    static constexpr double pitchMoveSpanSeconds = 0.01;
    static constexpr double keyUpFromSeconds = 0.04;  // the pitch is followed from this long before the key-up
    static constexpr double keyUpToSeconds = 0.08;    // to this long after it
    static constexpr double pitchFrameSeconds = 0.042; // two periods of pitchTrackLowestHz and a little more
    static constexpr double pitchTrackLowestHz = 50.0;
    static constexpr double pitchTrackStepSeconds = 0.0025;
    static constexpr double pitchTrackVoicedBelow = 0.1; // a frame of noise, or barely periodic, holds no pitch to follow
    static constexpr double strikeSeconds = 0.3;      // the key struck at full velocity, let go and struck again at strikeVelocity
    static constexpr float strikeVelocity = 30.0f / 127.0f;
    static constexpr double strikeRenderSeconds = strikeSeconds + 0.1; // past the sound's own band after the strike
    static constexpr double strikeFromSilenceRenderSeconds = 0.05;
    static constexpr double clickBandHz = 2000.0;
    static constexpr int clickFilterOrder = 4;
    static constexpr double clickLeadSeconds = 0.002;       // a strike may be taken a sub-block early
    static constexpr double clickWindowSeconds = 0.001;
    static constexpr double clickSpanSeconds = 0.01;        // the burst is looked for this long after the strike
    static constexpr double clickBeforeSeconds = 0.05;      // the sound's own band: over this long before the strike
    static constexpr double clickAfterSeconds = 0.06;       // and from clickSpanSeconds to this long after it
    static constexpr double clickFloorBelowLoudestDb = 100.0;
    static constexpr int highKey = 96;                // C7
    static constexpr double highSeconds = 0.5;
    static constexpr double highFromSeconds = 0.1;    // past the attack
    static constexpr double subsonicHz = 20.0;
    static constexpr int subsonicFilterOrder = 8;     // 48 dB an octave: a C1 at 32.7 Hz lies 34 dB down
    static constexpr double highestHarmonicHz = 20000.0;
    static constexpr double harmonicBandShare = 0.01; // of the harmonic's frequency, each side
    static constexpr int harmonicBandBins = 6;        // each side, beyond the window's main lobe
    static constexpr double betweenHarmonicsFloorDb = -60.0;
    static constexpr double partialRangeDb = 60.0;      // a partial lies within this of the strongest line
    static constexpr double partialProminenceDb = 10.0; // above the median of the spectrum around it
    static constexpr int partialSurroundBins = 64;      // each side, for that median
    static constexpr double partialMatchDb = 10.0;      // both renders hold a partial within this of each other

    /** The sounds of the single key: held at velocity 120 and struck for shortHitSeconds, both at the
        standard rate, and C7 held at the standard rate and at twice it; where rendered, the key struck
        again softer while it sounds and a bass's key an octave lower held as the first. */
    struct KeySounds
    {
        const juce::AudioBuffer<float>& held;
        const juce::AudioBuffer<float>& hit;
        const juce::AudioBuffer<float>& high;
        const juce::AudioBuffer<float>& highDoubleRate;
        double expectedHz; // the held key's pitch with the patch's transposition
        const juce::AudioBuffer<float>* struckAgain = nullptr;
        const juce::AudioBuffer<float>* struckFromSilence = nullptr; // the second strike's key and velocity alone
        const juce::AudioBuffer<float>* heldLow = nullptr;
        double lowExpectedHz = 0.0;
    };

    /** Measures the single key's figures: pitch (when pitchChecked, and for the low key), the tail
        after the short hit and how far its pitch moves around the key-up (when keyUpPitchChecked),
        the sub-sonic peak, the click of a softer strike, and the power between C7's partials: the
        lines its renders at the two rates share. */
    void measureKey (const KeySounds& sounds, double sampleRate);

    /** The frequencies of the lines a sound rendered at the standard rate and at twice it share: the
        peaks of the double-rate spectrum from 20 Hz to highestHarmonicHz that lie within
        partialRangeDb of its strongest line and partialProminenceDb above the median of the
        spectrum partialSurroundBins to either side, and that the standard-rate render holds at the
        same frequency within partialMatchDb. A line folded back below half the rate lies at another
        frequency at each rate, so the partials of any number of series are found and no fold is. */
    static std::vector<double> findSharedPartials (const juce::AudioBuffer<float>& sound, const juce::AudioBuffer<float>& doubleRateSound,
                                                   double sampleRate);

    /** The share of the power from 20 Hz to highestHarmonicHz that lies outside narrow bands around
        the given partials, in dB, floored at betweenHarmonicsFloorDb; nothing for silence. Each band
        reaches harmonicBandShare of its partial's frequency and harmonicBandBins bins of a
        Blackman-Harris spectrum with bins about 5.9 Hz apart to either side. */
    static std::optional<double> measureBetweenPartialsDb (const juce::AudioBuffer<float>& sound, double sampleRate,
                                                           const std::vector<double>& partialsHz);

    /** The burst a strike at strikeSeconds leaves in the band above clickBandHz: the loudest window of
        clickWindowSeconds from clickLeadSeconds before the strike to clickSpanSeconds after it, against
        the loudest in the clickBeforeSeconds before that, from clickSpanSeconds to clickAfterSeconds
        after the strike and, where given, in the first clickSpanSeconds of the same key struck alike
        from silence (its own attack, a filter snapping open), in dB. A level that moves smoothly stays
        among them; a step sprays the band for a moment. Levels are floored clickFloorBelowLoudestDb
        below the loudest window of the whole sound; nothing for silence. */
    static std::optional<double> measureStrikeClickDb (const juce::AudioBuffer<float>& sound, double sampleRate, double strikeSeconds,
                                                       const juce::AudioBuffer<float>* struckFromSilence = nullptr);

    /** How far the pitch of a key let go at keyUpSeconds moves against the same key held on, both
        played alike until then: the largest change of the interval between the two over
        pitchMoveSpanSeconds, in semitones, from keyUpFromSeconds before the key-up to keyUpToSeconds
        after it. The pitch is YIN's over frames of pitchFrameSeconds every pitchTrackStepSeconds
        (down to pitchTrackLowestHz, a frame voiced when its difference dips below
        pitchTrackVoicedBelow); each frame where both are voiced is held against the first such frame
        pitchMoveSpanSeconds or more later (up to a frame further). Nothing when no two frames are. */
    static std::optional<double> measureKeyUpPitchMove (const juce::AudioBuffer<float>& hit, const juce::AudioBuffer<float>& held,
                                                        double sampleRate, double keyUpSeconds);

    /** The peak of the sound below subsonicHz (a Butterworth low-pass of subsonicFilterOrder) in dBFS. */
    static double measureSubsonicPeakDb (const juce::AudioBuffer<float>& sound, double sampleRate);

    /** YIN's pitch of the frames centred every pitchTrackStepSeconds from fromSeconds to toSeconds, of
        the whole period where beating oscillators cancel their odd harmonics for a moment, nothing
        where a frame is unvoiced or reaches past the sound. */
    static std::vector<std::optional<double>> trackPitch (const juce::AudioBuffer<float>& sound, double sampleRate,
                                                          double fromSeconds, double toSeconds);

    /** measureBetweenPartialsDb for the harmonics of fundamentalHz. */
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
