// The figures of a played patch, measured on made-up sounds whose answers are known: the step at a
// key's release in each band, DC and peak, the tail after the phrase.

#include "PatchFigures.h"
#include "PitchDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using osmira::factorycheck::AuditionPhrase;
using osmira::factorycheck::PatchFigures;

constexpr double figuresRate = 48000.0;
constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;

/** A sawtooth-like tone at hz made of its harmonics up to 15 kHz, held for the effect phrase's 3 s,
    then falling at slopeDbPerSecond; harmonics above cutAboveHz vanish at the release (a filter
    snapping shut), and offset is added throughout. */
juce::AudioBuffer<float> tone (double hz, double slopeDbPerSecond, double cutAboveHz = 1.0e9, double offset = 0.0)
{
    const auto release = AuditionPhrase::forCategory ("Effects")->getEnd();
    juce::AudioBuffer<float> audio (2, (int) std::lround ((release + 1.5) * figuresRate));

    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const auto t = i / figuresRate;
        const auto gain = t < release ? 1.0 : std::pow (10.0, -slopeDbPerSecond * (t - release) / 20.0);
        double value = 0.0;
        for (int harmonic = 1; harmonic * hz < 15000.0; ++harmonic)
            if (t < release || harmonic * hz < cutAboveHz)
                value += std::sin (twoPi * harmonic * hz * t) / harmonic;
        audio.setSample (0, i, (float) (0.1 * gain * value + offset));
        audio.setSample (1, i, (float) (0.1 * gain * value + offset));
    }
    return audio;
}
} // namespace

TEST (PatchFigures, AReleaseThatFadesTakesNoStepAndOneThatCutsDoes)
{
    const auto phrase = *AuditionPhrase::forCategory ("Effects"); // middle C held 3 s
    const auto middleC = juce::MidiMessage::getMidiNoteInHertz (60);

    EXPECT_LT (PatchFigures::measureNoteOffStep (phrase, tone (middleC, 200.0), figuresRate), 3.0) << "60 dB in 0.3 s";
    EXPECT_GT (PatchFigures::measureNoteOffStep (phrase, tone (middleC, 20000.0), figuresRate), 12.0) << "60 dB in 3 ms";

    juce::String where;
    EXPECT_GT (PatchFigures::measureNoteOffStep (phrase, tone (middleC, 200.0, 1000.0), figuresRate, &where), 30.0);
    EXPECT_EQ (where, "above 5 kHz at 3.00 s") << "the upper harmonics vanish at once while the tone fades";
}

TEST (PatchFigures, AFaintBandThatVanishesUnderALoudToneIsMasked)
{
    // A 440 Hz tone fading 60 dB in 0.3 s with a 7 kHz partial 40 dB below it that stops at the
    // release: the band above 5 kHz falls at once, but it is far below the tone.
    const auto phrase = *AuditionPhrase::forCategory ("Effects");
    const auto release = phrase.getEnd();
    juce::AudioBuffer<float> sound (2, (int) std::lround ((release + 1.0) * figuresRate));

    for (const auto airDb : { -40.0, -20.0 })
    {
        for (int i = 0; i < sound.getNumSamples(); ++i)
        {
            const auto t = i / figuresRate;
            const auto fade = t < release ? 1.0 : std::pow (10.0, -200.0 * (t - release) / 20.0);
            const auto air = t < release ? std::pow (10.0, airDb / 20.0) * std::sin (twoPi * 7000.0 * t) : 0.0;
            for (int channel = 0; channel < 2; ++channel)
                sound.setSample (channel, i, (float) (0.3 * (fade * std::sin (twoPi * 440.0 * t) + air)));
        }

        const auto step = PatchFigures::measureNoteOffStep (phrase, sound, figuresRate);
        if (airDb < -30.0)
            EXPECT_LT (step, 3.0) << "masked";
        else
            EXPECT_GT (step, 30.0) << "20 dB below the tone, its snap is heard";
    }
}

TEST (PatchFigures, ALowNotesBurstsOfHarmonicsAreNotMistakenForASnap)
{
    // The bass riff's lowest note is C1: the harmonics of a steady C1 arrive as one burst every
    // 31 ms, which windows of a period average out, so at none of the riff's releases does the
    // level seem to fall.
    const auto riff = *AuditionPhrase::forCategory ("Bass");
    EXPECT_LT (PatchFigures::measureNoteOffStep (riff, tone (juce::MidiMessage::getMidiNoteInHertz (riff.getLowestNote()), 0.0), figuresRate), 1.0);
}

TEST (PatchFigures, MeasuresOffsetPeakAndTail)
{
    const auto phrase = *AuditionPhrase::forCategory ("Effects");
    const auto figures = PatchFigures::measure ("Test", "Effects", phrase, tone (440.0, 100.0), figuresRate, nullptr, nullptr);
    EXPECT_LT (figures.dcOffset, 0.0002);
    EXPECT_TRUE (figures.tailEnded);
    EXPECT_NEAR (figures.tailSeconds, 0.6, 0.05) << "100 dB a second falls 60 dB in 0.6 s";
    EXPECT_FALSE (figures.velocityDifferenceDb.has_value());

    // A half-scale sine a hundredth above zero.
    juce::AudioBuffer<float> sine (2, (int) figuresRate * 4);
    for (int i = 0; i < sine.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            sine.setSample (channel, i, (float) (0.01 + 0.5 * std::sin (twoPi * 1000.0 * i / figuresRate)));

    const auto offset = PatchFigures::measure ("Test", "Effects", phrase, sine, figuresRate, nullptr, nullptr);
    EXPECT_NEAR (offset.dcOffset, 0.01, 0.0002);
    EXPECT_NEAR (offset.peakDb, 20.0 * std::log10 (0.51), 0.01);
    EXPECT_NEAR (offset.centroidHz, 1000.0, 10.0);
}

TEST (PatchFigures, MeasuresThePeakBelowTwentyHertz)
{
    // A raised-cosine pulse of 0.2 s and 0.1 high lies almost wholly below 10 Hz. A C1 sawtooth that
    // fades in over 50 ms holds its lowest harmonic 34 dB down the filter's slope; struck at full
    // level in its first sample, its first half period alone reaches -28 dBFS below 20 Hz.
    juce::AudioBuffer<float> pulse (2, (int) figuresRate * 2);
    pulse.clear();
    for (int i = 0; i < (int) (0.2 * figuresRate); ++i)
        for (int channel = 0; channel < 2; ++channel)
            pulse.setSample (channel, (int) figuresRate / 2 + i, (float) (0.05 * (1.0 - std::cos (twoPi * i / (0.2 * figuresRate)))));

    EXPECT_NEAR (PatchFigures::measureSubsonicPeakDb (pulse, figuresRate), -20.0, 1.5);
    auto c1 = tone (juce::MidiMessage::getMidiNoteInHertz (24), 0.0);
    EXPECT_GT (PatchFigures::measureSubsonicPeakDb (c1, figuresRate), -32.0);
    const auto fade = (int) (0.05 * figuresRate);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < fade; ++i)
            c1.setSample (channel, i, c1.getSample (channel, i) * (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * i / fade)));
    EXPECT_LT (PatchFigures::measureSubsonicPeakDb (c1, figuresRate), -40.0);
}

TEST (PatchFigures, MeasuresThePowerBetweenHarmonics)
{
    // C7's harmonics below 20 kHz, with and without a partial halfway between the first two that
    // holds a tenth of the harmonics' power.
    const auto c7 = juce::MidiMessage::getMidiNoteInHertz (PatchFigures::highKey);

    for (const auto rate : { figuresRate, 2.0 * figuresRate })
    {
        SCOPED_TRACE (rate);
        for (const auto between : { 0.0, 1.0 })
        {
            juce::AudioBuffer<float> sound (2, (int) std::lround (0.5 * rate));
            double harmonicPower = 0.0;
            for (int k = 1; k * c7 < 20000.0; ++k)
                harmonicPower += 0.5 * std::pow (0.3 / k, 2.0);
            const auto partial = between * std::sqrt (2.0 * 0.1 * harmonicPower);

            for (int i = 0; i < sound.getNumSamples(); ++i)
            {
                auto value = partial * std::sin (twoPi * 1.5 * c7 * i / rate);
                for (int k = 1; k * c7 < 20000.0; ++k)
                    value += 0.3 / k * std::sin (twoPi * k * c7 * i / rate);
                for (int channel = 0; channel < 2; ++channel)
                    sound.setSample (channel, i, (float) value);
            }

            const auto figure = PatchFigures::measureBetweenHarmonicsDb (sound, rate, c7);
            ASSERT_TRUE (figure.has_value());
            if (between > 0.0)
                EXPECT_NEAR (*figure, 10.0 * std::log10 (0.1 / 1.1), 0.3);
            else
                EXPECT_LT (*figure, -50.0);
        }
    }

    juce::AudioBuffer<float> silence (2, 20000);
    silence.clear();
    EXPECT_FALSE (PatchFigures::measureBetweenHarmonicsDb (silence, figuresRate, c7).has_value());
}

TEST (PatchFigures, MeasuresTheSingleKey)
{
    // The held key 10 cents sharp and a bass's key an octave lower 12 cents flat; a hit that falls
    // 100 dB a second once let go; C7 clean at twice the rate and with a partial between its
    // harmonics 20 dB down at the standard rate.
    const auto middleC = juce::MidiMessage::getMidiNoteInHertz (60);
    const auto c7 = juce::MidiMessage::getMidiNoteInHertz (PatchFigures::highKey);

    // Each sound fades in over 20 ms, so none starts with a step below 20 Hz.
    const auto render = [] (double rate, double seconds, auto&& sample)
    {
        juce::AudioBuffer<float> sound (2, (int) std::lround (seconds * rate));
        for (int i = 0; i < sound.getNumSamples(); ++i)
        {
            const auto t = i / rate;
            const auto fade = t < 0.02 ? 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * t / 0.02) : 1.0;
            for (int channel = 0; channel < 2; ++channel)
                sound.setSample (channel, i, (float) (fade * sample (t)));
        }
        return sound;
    };

    const auto sharp = middleC * std::pow (2.0, 10.0 / 1200.0);
    const auto held = render (figuresRate, PatchFigures::heldRenderSeconds, [&] (double t) { return 0.3 * std::sin (twoPi * sharp * t); });
    const auto hit = render (figuresRate, 2.0, [&] (double t)
                            { return 0.3 * std::sin (twoPi * middleC * t) * (t < 0.25 ? 1.0 : std::pow (10.0, -100.0 * (t - 0.25) / 20.0)); });
    const auto high = render (figuresRate, PatchFigures::highSeconds, [&] (double t)
                             { return 0.3 * std::sin (twoPi * c7 * t) + 0.03 * std::sin (twoPi * 1.37 * c7 * t); });
    const auto highDoubleRate = render (2.0 * figuresRate, PatchFigures::highSeconds, [&] (double t) { return 0.3 * std::sin (twoPi * c7 * t); });

    const auto c3 = juce::MidiMessage::getMidiNoteInHertz (48);
    const auto flat = c3 * std::pow (2.0, -12.0 / 1200.0);
    const auto low = render (figuresRate, PatchFigures::heldRenderSeconds, [&] (double t) { return 0.3 * std::sin (twoPi * flat * t); });

    PatchFigures figures;
    figures.pitchChecked = true;
    figures.keyUpPitchChecked = true;
    figures.measureKey ({ held, hit, high, highDoubleRate, middleC, &held, nullptr, &low, c3 }, figuresRate);

    ASSERT_TRUE (figures.pitchCents.has_value());
    EXPECT_NEAR (*figures.pitchCents, 10.0, 1.0);
    ASSERT_TRUE (figures.lowPitchCents.has_value());
    EXPECT_NEAR (*figures.lowPitchCents, -12.0, 1.0);
    ASSERT_TRUE (figures.strikeClickDb.has_value());
    EXPECT_LT (*figures.strikeClickDb, 3.0) << "a steady tone struck again changes nothing";
    ASSERT_TRUE (figures.keyUpPitchMove.has_value());
    EXPECT_LT (*figures.keyUpPitchMove, 0.1);
    EXPECT_TRUE (figures.shortHitTailEnded);
    EXPECT_NEAR (figures.shortHitTailSeconds, 0.6, 0.06) << "100 dB a second falls 60 dB in 0.6 s";
    EXPECT_LT (figures.keySubsonicPeakDb, -50.0);
    ASSERT_TRUE (figures.getAliasingDb().has_value());
    EXPECT_NEAR (*figures.betweenHarmonicsDb, -20.0, 0.5);
    EXPECT_GT (*figures.getAliasingDb(), 15.0);

    PatchFigures unpitched;
    unpitched.measureKey ({ held, hit, high, highDoubleRate, middleC, nullptr, nullptr, &low, c3 }, figuresRate);
    EXPECT_FALSE (unpitched.pitchCents.has_value()) << "an effect's pitch is not held to its key";
    EXPECT_FALSE (unpitched.lowPitchCents.has_value());
    EXPECT_FALSE (unpitched.strikeClickDb.has_value()) << "not struck again";
    EXPECT_FALSE (unpitched.keyUpPitchMove.has_value()) << "an arpeggio's notes change at will";
}

namespace
{
/** A steady sound of sine partials {hz, amplitude}, the same on both channels. */
juce::AudioBuffer<float> lines (const std::vector<std::pair<double, double>>& partials, double rate, double seconds)
{
    juce::AudioBuffer<float> sound (2, (int) std::lround (seconds * rate));
    for (int i = 0; i < sound.getNumSamples(); ++i)
    {
        double value = 0.0;
        for (const auto& [hz, amplitude] : partials)
            value += amplitude * std::sin (twoPi * hz * i / rate);
        for (int channel = 0; channel < 2; ++channel)
            sound.setSample (channel, i, (float) value);
    }
    return sound;
}

/** The harmonics of hz below limitHz with amplitudes scale / k (every k, or odd k only). */
std::vector<std::pair<double, double>> series (double hz, double scale, double limitHz, bool oddOnly = false)
{
    std::vector<std::pair<double, double>> partials;
    for (int k = 1; k * hz < limitHz; k += oddOnly ? 2 : 1)
        partials.emplace_back (k * hz, scale / k);
    return partials;
}

double powerOf (const std::vector<std::pair<double, double>>& partials)
{
    double power = 0.0;
    for (const auto& partial : partials)
        power += 0.5 * partial.second * partial.second;
    return power;
}
} // namespace

// C7 with a saw a fifth above (a few cents off 3 : 2, as two oscillators are): every line of both
// series is a partial at both rates, so only what the 48 kHz render adds between them counts, here a
// folded line at 14.2 kHz holding a hundredth of the power. C7's harmonics alone would count the
// fifth's partials as folding at both rates and all but hide the fold.
TEST (PatchFigures, SeesTheFoldingBetweenTwoSeriesAFifthApart)
{
    const auto c7 = juce::MidiMessage::getMidiNoteInHertz (PatchFigures::highKey);
    auto partials = series (c7, 0.3, 20000.0);
    const auto fifth = series (c7 * std::pow (2.0, 7.04 / 12.0), 0.15, 20000.0);
    partials.insert (partials.end(), fifth.begin(), fifth.end());
    const auto fold = std::make_pair (14200.0, std::sqrt (2.0 * 0.01 * powerOf (partials)));

    const auto clean = lines (partials, 2.0 * figuresRate, 0.4);
    for (const auto folded : { false, true })
    {
        SCOPED_TRACE (folded ? "with a fold" : "without");
        auto withFold = partials;
        if (folded)
            withFold.push_back (fold);
        const auto standard = lines (withFold, figuresRate, 0.4);

        // Partials closer than a peak is wide (the fifth's second and C7's third) are found as one.
        const auto found = PatchFigures::findSharedPartials (standard, clean, figuresRate);
        const auto near = [&found] (double hz)
        {
            return std::any_of (found.begin(), found.end(), [hz] (double line)
                                { return std::abs (line - hz) <= PatchFigures::harmonicBandBins * 5.9 + PatchFigures::harmonicBandShare * hz; });
        };
        for (const auto& partial : partials)
            EXPECT_TRUE (near (partial.first)) << partial.first << " Hz";
        EXPECT_FALSE (near (fold.first)) << "the fold is no partial";

        const auto between = PatchFigures::measureBetweenPartialsDb (standard, figuresRate, found);
        const auto betweenDoubleRate = PatchFigures::measureBetweenPartialsDb (clean, 2.0 * figuresRate, found);
        ASSERT_TRUE (between && betweenDoubleRate);
        EXPECT_LT (*betweenDoubleRate, -50.0);
        if (folded)
            EXPECT_NEAR (*between, 10.0 * std::log10 (0.01 / 1.01), 0.5);
        else
            EXPECT_LT (*between - *betweenDoubleRate, 3.0);

        const auto byHarmonics = *PatchFigures::measureBetweenHarmonicsDb (standard, figuresRate, c7)
                               - *PatchFigures::measureBetweenHarmonicsDb (clean, 2.0 * figuresRate, c7);
        EXPECT_LT (byHarmonics, 3.0) << "C7's harmonics alone miss the fold";
    }
}

// A square at C7: its odd harmonics are its partials at both rates, so a band-limited one shows no
// folding; one switched between +1 and -1 at 48 kHz folds its upper harmonics between them.
TEST (PatchFigures, SeesTheFoldingOfASquareWave)
{
    const auto c7 = juce::MidiMessage::getMidiNoteInHertz (PatchFigures::highKey);
    const auto clean = lines (series (c7, 0.3, 2.0 * figuresRate / 2.0, true), 2.0 * figuresRate, 0.4);
    const auto bandLimited = lines (series (c7, 0.3, figuresRate / 2.0, true), figuresRate, 0.4);

    juce::AudioBuffer<float> switched (2, bandLimited.getNumSamples());
    for (int i = 0; i < switched.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            switched.setSample (channel, i, std::sin (twoPi * c7 * i / figuresRate) >= 0.0 ? 0.25f : -0.25f);

    const auto aliasing = [&] (const juce::AudioBuffer<float>& standard)
    {
        const auto found = PatchFigures::findSharedPartials (standard, clean, figuresRate);
        return *PatchFigures::measureBetweenPartialsDb (standard, figuresRate, found)
             - *PatchFigures::measureBetweenPartialsDb (clean, 2.0 * figuresRate, found);
    };

    EXPECT_EQ (PatchFigures::findSharedPartials (bandLimited, clean, figuresRate).size(), series (c7, 1.0, 20000.0, true).size());
    EXPECT_LT (aliasing (bandLimited), 3.0);
    EXPECT_GT (aliasing (switched), 25.0);
}

namespace
{
/** D2 as a sum of odd harmonics falling 18 dB an octave (a triangle's through a gentle low-pass), at gain
    `before` until 0.3 s and `after` from then on; the move between them takes moveSeconds, along a
    half cosine (0: a step). With darkAfter, the harmonics above 1 kHz are gone after the move. */
juce::AudioBuffer<float> struckTone (double before, double after, double moveSeconds, bool darkAfter = false)
{
    constexpr double strike = 0.3;
    const auto d2 = juce::MidiMessage::getMidiNoteInHertz (38);
    juce::AudioBuffer<float> sound (2, (int) std::lround (0.45 * figuresRate));

    for (int i = 0; i < sound.getNumSamples(); ++i)
    {
        const auto t = i / figuresRate;
        const auto share = moveSeconds > 0.0 ? std::clamp ((t - strike) / moveSeconds, 0.0, 1.0) : (t < strike ? 0.0 : 1.0);
        const auto eased = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * share);
        double value = 0.0;
        for (int k = 1; k * d2 < 8000.0; k += 2)
            value += (darkAfter && k * d2 > 1000.0 ? 1.0 - eased : 1.0) * std::sin (twoPi * k * d2 * t) / (k * k * k);
        for (int channel = 0; channel < 2; ++channel)
            sound.setSample (channel, i, (float) (0.3 * (before + (after - before) * eased) * value));
    }
    return sound;
}
} // namespace

// A strike that steps the level sprays the band above 2 kHz for a moment; a level that moves over
// 20 ms keeps that band between what it holds before and after, also when the sound gets darker.
TEST (PatchFigures, AStepInTheLevelAtAStrikeClicksAndAMoveOverTwentyMillisecondsDoesNot)
{
    struct Case { const char* name; juce::AudioBuffer<float> sound; double lowest, highest; };
    const Case cases[] {
        { "a step down", struckTone (1.0, 0.3, 0.0), 20.0, 200.0 },
        { "a step up", struckTone (0.3, 1.0, 0.0), 20.0, 200.0 },
        { "half a millisecond down", struckTone (1.0, 0.3, 0.0005), 10.0, 200.0 },
        { "20 ms down", struckTone (1.0, 0.3, 0.02), -200.0, 3.0 },
        { "20 ms up", struckTone (0.3, 1.0, 0.02), -200.0, 3.0 },
        { "20 ms down and darker", struckTone (1.0, 0.3, 0.02, true), -200.0, 3.0 },
        { "no change", struckTone (1.0, 1.0, 0.0), -200.0, 3.0 },
    };

    for (const auto& c : cases)
    {
        const auto click = PatchFigures::measureStrikeClickDb (c.sound, figuresRate, 0.3);
        ASSERT_TRUE (click.has_value()) << c.name;
        EXPECT_GE (*click, c.lowest) << c.name;
        EXPECT_LE (*click, c.highest) << c.name;
    }

    juce::AudioBuffer<float> silence (2, (int) figuresRate);
    silence.clear();
    EXPECT_FALSE (PatchFigures::measureStrikeClickDb (silence, figuresRate, 0.3).has_value());
}

// A note whose own attack is bright (a filter envelope snapping open) sprays the band above 2 kHz at
// every strike: struck again, that is no click when the same key struck from silence does as much.
TEST (PatchFigures, ANotesOwnBrightAttackIsNoClick)
{
    // D2 as in struckTone, with partials from 3 to 6 kHz that flare up at each strike and die away
    // within a few milliseconds.
    const auto d2 = juce::MidiMessage::getMidiNoteInHertz (38);
    const auto render = [d2] (std::vector<double> strikes, double seconds)
    {
        juce::AudioBuffer<float> sound (2, (int) std::lround (seconds * figuresRate));
        for (int i = 0; i < sound.getNumSamples(); ++i)
        {
            const auto t = i / figuresRate;
            double value = 0.0;
            for (int k = 1; k * d2 < 1000.0; k += 2)
                value += std::sin (twoPi * k * d2 * t) / (k * k * k);
            for (const auto strike : strikes)
                if (t >= strike)
                    for (const auto hz : { 3000.0, 4500.0, 6000.0 })
                        value += 0.05 * std::exp (-(t - strike) / 0.003) * std::sin (twoPi * hz * (t - strike));
            for (int channel = 0; channel < 2; ++channel)
                sound.setSample (channel, i, (float) (0.3 * value));
        }
        return sound;
    };

    const auto struckAgain = render ({ 0.0, 0.3 }, 0.45);
    const auto fromSilence = render ({ 0.0 }, 0.05);
    EXPECT_GT (*PatchFigures::measureStrikeClickDb (struckAgain, figuresRate, 0.3), 10.0) << "heard against the held note alone";
    EXPECT_LT (*PatchFigures::measureStrikeClickDb (struckAgain, figuresRate, 0.3, &fromSilence), 3.0);
}

namespace
{
/** A saw-like tone of eight harmonics whose pitch follows hzAt (t), phase-continuous. */
template <typename Pitch>
juce::AudioBuffer<float> gliding (Pitch hzAt)
{
    juce::AudioBuffer<float> sound (2, (int) std::lround (0.6 * figuresRate));
    double phase = 0.0;
    for (int i = 0; i < sound.getNumSamples(); ++i)
    {
        phase += hzAt (i / figuresRate) / figuresRate;
        double value = 0.0;
        for (int k = 1; k <= 8; ++k)
            value += std::sin (twoPi * k * phase) / k;
        for (int channel = 0; channel < 2; ++channel)
            sound.setSample (channel, i, (float) (0.2 * value));
    }
    return sound;
}

/** Two such tones at C4, 9 cents apart, half a cycle apart at 0.28 s: there their odd harmonics
    cancel and the pair sounds an octave up for a moment. From upperUntil on the harmonics above the
    fourth are gone (a filter closing). */
juce::AudioBuffer<float> beatingPair (double upperUntil = 1.0e9)
{
    const auto low = 261.6, high = low * std::pow (2.0, 9.0 / 1200.0);
    juce::AudioBuffer<float> sound (2, (int) std::lround (0.6 * figuresRate));
    for (int i = 0; i < sound.getNumSamples(); ++i)
    {
        const auto t = i / figuresRate;
        double value = 0.0;
        for (int k = 1; k <= (t < upperUntil ? 8 : 4); ++k)
            value += (std::sin (twoPi * k * low * t) + std::sin (twoPi * k * (high * t + 0.5 - (high - low) * 0.28))) / k;
        for (int channel = 0; channel < 2; ++channel)
            sound.setSample (channel, i, (float) (0.1 * value));
    }
    return sound;
}
} // namespace

// A key let go at 0.25 s against the same key held on. A pitch envelope that falls two octaves over
// 0.7 s and, let go, finishes its fall over 0.3 s moves away from the held one by a fraction of a
// semitone in 10 ms; one that drops to its end at the key-up jumps. Two oscillators beating, whose
// odd harmonics cancel for a moment, keep their pitch, also when the key-up closes the filter.
TEST (PatchFigures, FollowsHowFarThePitchMovesAtAKeyUp)
{
    constexpr double keyUp = 0.25;
    const auto envelope = [] (double t) { return 520.0 * std::pow (2.0, -2.0 * std::min (t, 0.7) / 0.7); };
    const auto aboveEnd = 12.0 * std::log2 (envelope (keyUp) / 130.0); // semitones above the envelope's end at the key-up
    const auto released = [&] (double t) { return t < keyUp ? envelope (t) : 130.0 * std::pow (2.0, aboveEnd * std::max (0.0, 1.0 - (t - keyUp) / 0.3) / 12.0); };
    const auto dropped = [&] (double t) { return t < keyUp ? envelope (t) : 130.0; };

    const auto held = gliding (envelope);
    const auto move = PatchFigures::measureKeyUpPitchMove (gliding (released), held, figuresRate, keyUp);
    const auto drop = PatchFigures::measureKeyUpPitchMove (gliding (dropped), held, figuresRate, keyUp);
    const auto beat = PatchFigures::measureKeyUpPitchMove (beatingPair (keyUp), beatingPair(), figuresRate, keyUp);
    ASSERT_TRUE (move && drop && beat);

    EXPECT_NEAR (*move, aboveEnd / 30.0 - 24.0 / 70.0, 0.15) << "semitones in 10 ms against the held key";
    EXPECT_GE (*drop, aboveEnd - 0.5) << "a frame across the drop may hear neither pitch, but never less";
    EXPECT_LT (*beat, 0.1);

    // A frame where the odd harmonics cancel repeats almost at half the period: YIN alone hears the
    // octave there; the track keeps the whole period, or hears no pitch where neither is clean.
    const auto pair = beatingPair();
    const auto frame = (int) std::lround (PatchFigures::pitchFrameSeconds * figuresRate);
    const auto* atCancel = pair.getReadPointer (0) + (int) std::lround (0.28 * figuresRate) - frame / 2;
    EXPECT_GT (osmira::factorycheck::PitchDetector::detectFrame (atCancel, frame, figuresRate, PatchFigures::pitchTrackLowestHz).value_or (0.0), 500.0);
    const auto track = PatchFigures::trackPitch (pair, figuresRate, 0.21, 0.33);
    EXPECT_GT (std::count_if (track.begin(), track.end(), [] (auto hz) { return hz.has_value(); }), (long) track.size() * 3 / 4);
    for (const auto hz : track)
        if (hz)
            EXPECT_NEAR (*hz, 261.6, 2.0);

    juce::AudioBuffer<float> silence (2, (int) figuresRate);
    silence.clear();
    EXPECT_FALSE (PatchFigures::measureKeyUpPitchMove (silence, silence, figuresRate, keyUp).has_value());
}
