#include "PatchFigures.h"

#include "ButterworthFilter.h"
#include "LevelEnvelope.h"
#include "LoudnessMeter.h"
#include "PitchDetector.h"
#include "SpectrumMeter.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <set>

namespace osmira::factorycheck
{
namespace
{
    juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& audio, double fromSeconds, double toSeconds, double sampleRate)
    {
        const auto from = std::clamp ((int) std::lround (fromSeconds * sampleRate), 0, audio.getNumSamples());
        const auto to = std::clamp ((int) std::lround (toSeconds * sampleRate), from, audio.getNumSamples());
        juce::AudioBuffer<float> part (audio.getNumChannels(), to - from);
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            part.copyFrom (channel, 0, audio, channel, from, to - from);
        return part;
    }

    double toDecibels (double gain)
    {
        return gain > 0.0 ? 20.0 * std::log10 (gain) : -std::numeric_limits<double>::infinity();
    }

    float getPeak (const juce::AudioBuffer<float>& sound)
    {
        float peak = 0.0f;
        for (int channel = 0; channel < sound.getNumChannels(); ++channel)
            peak = std::max (peak, sound.getMagnitude (channel, 0, sound.getNumSamples()));
        return peak;
    }
} // namespace

std::optional<double> PatchFigures::getAliasingDb() const
{
    if (! betweenHarmonicsDb || ! betweenHarmonicsDoubleRateDb)
        return std::nullopt;
    return *betweenHarmonicsDb - *betweenHarmonicsDoubleRateDb;
}

double PatchFigures::measureSubsonicPeakDb (const juce::AudioBuffer<float>& sound, double sampleRate)
{
    return toDecibels (getPeak (ButterworthFilter::lowPassed (sound, subsonicHz, sampleRate, subsonicFilterOrder)));
}

std::optional<double> PatchFigures::measureBetweenHarmonicsDb (const juce::AudioBuffer<float>& sound, double sampleRate, double fundamentalHz)
{
    // Bins about 5.9 Hz apart at every rate, so both rates see the same bands.
    const auto frameOrder = 13 + (int) std::lround (std::log2 (sampleRate / 48000.0));
    const SpectrumMeter spectrum (sound, sampleRate, frameOrder, juce::dsp::WindowingFunction<float>::blackmanHarris);

    constexpr double lowestHz = 20.0;
    const auto total = spectrum.getPowerBetween (lowestHz, highestHarmonicHz);
    if (! (total > 0.0))
        return std::nullopt;

    double harmonic = 0.0;
    for (int k = 1; k * fundamentalHz < highestHarmonicHz; ++k)
    {
        const auto centre = k * fundamentalHz;
        const auto halfWidth = harmonicBandBins * spectrum.getBinWidth() + harmonicBandShare * centre;
        harmonic += spectrum.getPowerBetween (std::max (lowestHz, centre - halfWidth), std::min (highestHarmonicHz, centre + halfWidth));
    }

    const auto between = std::max (0.0, total - harmonic) / total;
    return std::max (betweenHarmonicsFloorDb, 10.0 * std::log10 (std::max (between, 1.0e-12)));
}

void PatchFigures::measureKey (const KeySounds& sounds, double sampleRate)
{
    if (pitchChecked)
        if (const auto hz = PitchDetector::measure (sounds.held, sampleRate, pitchFromSeconds, heldSeconds))
            pitchCents = PitchDetector::toCents (*hz, sounds.expectedHz);

    const LevelEnvelope hitLevel (sounds.hit, sampleRate, 0.05, 0.01);
    shortHitTailSeconds = hitLevel.getTimeUntilBelow (shortHitSeconds, tailBelowLoudestDb, shortHitTailEnded);

    keySubsonicPeakDb = std::max (measureSubsonicPeakDb (sounds.held, sampleRate), measureSubsonicPeakDb (sounds.hit, sampleRate));

    // The harmonics of the period the clean render repeats with: two oscillators a fifth or an
    // octave apart repeat at a lower pitch than the key's, and both lie on its harmonics.
    const auto doubleRate = 2.0 * sampleRate;
    const auto high = slice (sounds.high, highFromSeconds, highSeconds, sampleRate);
    const auto highDoubleRate = slice (sounds.highDoubleRate, highFromSeconds, highSeconds, doubleRate);
    const auto period = PitchDetector::measure (highDoubleRate, doubleRate, 0.0, highSeconds, sounds.highExpectedHz / highestPeriodRatio,
                                                sounds.highExpectedHz * 1.1);
    const auto fundamental = period.value_or (sounds.highExpectedHz);
    betweenHarmonicsDb = measureBetweenHarmonicsDb (high, sampleRate, fundamental);
    betweenHarmonicsDoubleRateDb = measureBetweenHarmonicsDb (highDoubleRate, doubleRate, fundamental);
}

double PatchFigures::measureNoteOffStep (const AuditionPhrase& phrase, const juce::AudioBuffer<float>& sound, double sampleRate,
                                        juce::String* where)
{
    constexpr double hop = 0.0005;
    constexpr double shortestWindow = 0.005;
    constexpr double ignoredBelowLoudestDb = 50.0;
    constexpr double floorBelowLoudestDb = 60.0;
    constexpr double maskedBelowWholeDb = 30.0;

    // A low note's level is only steady over a whole period: a sawtooth's upper harmonics arrive as
    // one burst a period, so shorter windows see the bursts, not the level.
    const auto window = std::max (shortestWindow, 1.0 / juce::MidiMessage::getMidiNoteInHertz (phrase.getLowestNote()));

    std::vector<LevelEnvelope> bands { LevelEnvelope (sound, sampleRate, window, hop) };
    juce::StringArray bandNames { "whole band" };
    for (const auto hz : { 1000.0, 5000.0 })
    {
        LevelEnvelope band (ButterworthFilter::highPassed (sound, hz, sampleRate, 4), sampleRate, window, hop);
        if (band.getMaximum() > bands.front().getMaximum() - ignoredBelowLoudestDb)
        {
            bands.push_back (std::move (band));
            bandNames.add ("above " + juce::String (hz / 1000.0, 0) + " kHz");
        }
    }

    std::set<double> strikes, releases;
    for (const auto& note : phrase.getNotes())
    {
        strikes.insert (note.start);
        releases.insert (note.getEnd());
    }

    double largest = 0.0;
    for (const auto release : releases)
    {
        // The window just before the release against the one that starts stepSpanSeconds after it,
        // when that one ends before the next key sounds.
        const auto nextStrike = strikes.lower_bound (release);
        if (nextStrike != strikes.end() && *nextStrike < release + stepSpanSeconds + window)
            continue;

        const auto wholeBefore = bands.front().getLevelAt (release - window);

        for (size_t b = 0; b < bands.size(); ++b)
        {
            // A band that holds a thousandth of the sound's power or less at the release is masked
            // by the rest, whatever it does.
            if (b > 0 && bands[b].getLevelAt (release - window) < wholeBefore - maskedBelowWholeDb)
                continue;

            const auto fall = bands[b].getLargestFall (release - window, release - window, window + stepSpanSeconds, floorBelowLoudestDb);
            if (fall > largest)
            {
                largest = fall;
                if (where != nullptr)
                    *where = bandNames[(int) b] + " at " + juce::String (release, 2) + " s";
            }
        }
    }

    return largest;
}

PatchFigures PatchFigures::measure (const juce::String& name, const juce::String& category, const AuditionPhrase& phrase,
                                    const juce::AudioBuffer<float>& sound, double sampleRate,
                                    const juce::AudioBuffer<float>* hard, const juce::AudioBuffer<float>* soft)
{
    PatchFigures figures;
    figures.name = name;
    figures.category = category;

    figures.loudness = LoudnessMeter::measureIntegrated (slice (sound, 0.0, phrase.getEnd() + 0.5, sampleRate), sampleRate);

    for (int channel = 0; channel < sound.getNumChannels(); ++channel)
    {
        double sum = 0.0;
        const auto* samples = sound.getReadPointer (channel);
        for (int i = 0; i < sound.getNumSamples(); ++i)
            sum += samples[i];
        figures.dcOffset = std::max (figures.dcOffset, std::abs (sum / std::max (1, sound.getNumSamples())));
    }
    figures.peakDb = toDecibels (getPeak (sound));
    figures.subsonicPeakDb = measureSubsonicPeakDb (sound, sampleRate);

    const SpectrumMeter spectrum (sound, sampleRate);
    figures.centroidHz = spectrum.getCentroid();
    figures.shareBelow20Hz = spectrum.getShareBelow (20.0);
    figures.shareBelow120Hz = spectrum.getShareBelow (120.0);

    const LevelEnvelope tail (sound, sampleRate, 0.05, 0.01);
    figures.tailSeconds = tail.getTimeUntilBelow (phrase.getEnd(), tailBelowLoudestDb, figures.tailEnded);

    figures.noteOffStepDb = measureNoteOffStep (phrase, sound, sampleRate, &figures.noteOffStepWhere);

    if (hard != nullptr && soft != nullptr)
    {
        const auto hardLoudness = LoudnessMeter::measureIntegrated (*hard, sampleRate);
        const auto softLoudness = LoudnessMeter::measureIntegrated (*soft, sampleRate);
        // A soft touch too quiet to pass the gate differs from the hard one by more than any figure.
        figures.velocityDifferenceDb = ! hardLoudness ? 0.0
                                     : softLoudness ? *hardLoudness - *softLoudness
                                                    : std::numeric_limits<double>::infinity();

        const auto softCentroid = SpectrumMeter (*soft, sampleRate).getCentroid();
        figures.velocityBrightness = softCentroid > 0.0 ? SpectrumMeter (*hard, sampleRate).getCentroid() / softCentroid : 0.0;
    }

    return figures;
}
} // namespace osmira::factorycheck
