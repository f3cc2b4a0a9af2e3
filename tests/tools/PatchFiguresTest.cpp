// The figures of a played patch, measured on made-up sounds whose answers are known: the step at a
// key's release in each band, DC and peak, the tail after the phrase.

#include "PatchFigures.h"

#include <gtest/gtest.h>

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
    // The held key 10 cents sharp; a hit that falls 100 dB a second once let go; C7 clean at twice
    // the rate and with a partial between its harmonics 20 dB down at the standard rate.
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

    PatchFigures figures;
    figures.pitchChecked = true;
    figures.measureKey ({ held, hit, high, highDoubleRate, middleC, c7 }, figuresRate);

    ASSERT_TRUE (figures.pitchCents.has_value());
    EXPECT_NEAR (*figures.pitchCents, 10.0, 1.0);
    EXPECT_TRUE (figures.shortHitTailEnded);
    EXPECT_NEAR (figures.shortHitTailSeconds, 0.6, 0.06) << "100 dB a second falls 60 dB in 0.6 s";
    EXPECT_LT (figures.keySubsonicPeakDb, -50.0);
    ASSERT_TRUE (figures.getAliasingDb().has_value());
    EXPECT_NEAR (*figures.betweenHarmonicsDb, -20.0, 0.5);
    EXPECT_GT (*figures.getAliasingDb(), 15.0);

    PatchFigures unpitched;
    unpitched.measureKey ({ held, hit, high, highDoubleRate, middleC, c7 }, figuresRate);
    EXPECT_FALSE (unpitched.pitchCents.has_value()) << "an effect's pitch is not held to its key";
}
