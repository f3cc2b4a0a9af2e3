#include "PatchFigures.h"

#include "ButterworthFilter.h"
#include "LevelEnvelope.h"
#include "LoudnessMeter.h"
#include "PitchDetector.h"
#include "SpectrumMeter.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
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

    constexpr double lowestLineHz = 20.0;

    /** A spectrum whose bins lie about 5.9 Hz apart at every rate, shaped by a window of low side lobes,
        so the lines of both rates fall in the same bins and a strong one does not leak over weak ones. */
    SpectrumMeter makeLineSpectrum (const juce::AudioBuffer<float>& sound, double sampleRate)
    {
        const auto frameOrder = 13 + (int) std::lround (std::log2 (sampleRate / 48000.0));
        return SpectrumMeter (sound, sampleRate, frameOrder, juce::dsp::WindowingFunction<float>::blackmanHarris);
    }

    /** The first bin whose centre lies at or above hz (SpectrumMeter::getPowerBetween's edges). */
    int toBin (double hz, double binWidth)
    {
        return std::max (0, (int) std::ceil (hz / binWidth));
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
    std::vector<double> harmonics;
    for (int k = 1; fundamentalHz > 0.0 && k * fundamentalHz < highestHarmonicHz; ++k)
        harmonics.push_back (k * fundamentalHz);
    return measureBetweenPartialsDb (sound, sampleRate, harmonics);
}

std::optional<double> PatchFigures::measureBetweenPartialsDb (const juce::AudioBuffer<float>& sound, double sampleRate,
                                                              const std::vector<double>& partialsHz)
{
    const auto spectrum = makeLineSpectrum (sound, sampleRate);
    const auto total = spectrum.getPowerBetween (lowestLineHz, highestHarmonicHz);
    if (! (total > 0.0))
        return std::nullopt;

    // Bands that overlap (partials closer than their bands are wide) count their bins once.
    const auto binWidth = spectrum.getBinWidth();
    const auto firstBin = toBin (lowestLineHz, binWidth), endBin = toBin (highestHarmonicHz, binWidth);
    std::vector<bool> inBand ((size_t) spectrum.getNumBins(), false);
    for (const auto centre : partialsHz)
    {
        const auto halfWidth = harmonicBandBins * binWidth + harmonicBandShare * centre;
        const auto from = std::max (firstBin, toBin (centre - halfWidth, binWidth));
        const auto to = std::min (endBin, toBin (centre + halfWidth, binWidth));
        for (auto bin = from; bin < to; ++bin)
            inBand[(size_t) bin] = true;
    }

    double partial = 0.0;
    for (auto bin = firstBin; bin < endBin; ++bin)
        if (inBand[(size_t) bin])
            partial += spectrum.getBinPower (bin);

    const auto between = std::max (0.0, total - partial) / total;
    return std::max (betweenHarmonicsFloorDb, 10.0 * std::log10 (std::max (between, 1.0e-12)));
}

std::vector<double> PatchFigures::findSharedPartials (const juce::AudioBuffer<float>& sound, const juce::AudioBuffer<float>& doubleRateSound,
                                                      double sampleRate)
{
    const auto standard = makeLineSpectrum (sound, sampleRate);
    const auto twice = makeLineSpectrum (doubleRateSound, 2.0 * sampleRate);
    const auto binWidth = twice.getBinWidth();
    const auto firstBin = toBin (lowestLineHz, binWidth), endBin = toBin (highestHarmonicHz, binWidth);

    // Shares of each render's power in the band, so renders of different lengths and frame sizes compare.
    const auto standardTotal = standard.getPowerBetween (lowestLineHz, highestHarmonicHz);
    const auto twiceTotal = twice.getPowerBetween (lowestLineHz, highestHarmonicHz);
    if (! (standardTotal > 0.0) || ! (twiceTotal > 0.0))
        return {};

    double strongest = 0.0;
    for (auto bin = firstBin; bin < endBin; ++bin)
        strongest = std::max (strongest, twice.getBinPower (bin));

    std::vector<double> partials, surround;
    for (auto bin = firstBin; bin < endBin; ++bin)
    {
        const auto power = twice.getBinPower (bin);
        if (! (power >= strongest * std::pow (10.0, -partialRangeDb / 10.0)))
            continue;

        // The top of its peak: no bin of the main lobe around it is stronger.
        bool isTop = true;
        for (auto other = std::max (0, bin - harmonicBandBins); other <= std::min (twice.getNumBins() - 1, bin + harmonicBandBins) && isTop; ++other)
            isTop = twice.getBinPower (other) < power || (twice.getBinPower (other) == power && other >= bin);
        if (! isTop)
            continue;

        surround.clear();
        for (auto other = std::max (0, bin - partialSurroundBins); other <= std::min (twice.getNumBins() - 1, bin + partialSurroundBins); ++other)
            surround.push_back (twice.getBinPower (other));
        const auto middle = surround.begin() + (long) surround.size() / 2;
        std::nth_element (surround.begin(), middle, surround.end());
        if (power < *middle * std::pow (10.0, partialProminenceDb / 10.0))
            continue;

        // The standard render's strongest bin at the same frequency (the two windows need not centre
        // a line on the same bin).
        double standardPower = 0.0;
        for (auto other = std::max (0, bin - 2); other <= std::min (standard.getNumBins() - 1, bin + 2); ++other)
            standardPower = std::max (standardPower, standard.getBinPower (other));

        const auto differenceDb = 10.0 * std::log10 (std::max (standardPower / standardTotal, 1.0e-30) / (power / twiceTotal));
        if (std::abs (differenceDb) <= partialMatchDb)
            partials.push_back (bin * binWidth);
    }

    return partials;
}

std::optional<double> PatchFigures::measureStrikeClickDb (const juce::AudioBuffer<float>& sound, double sampleRate, double strikeSeconds,
                                                          const juce::AudioBuffer<float>* struckFromSilence)
{
    const auto hop = 0.25 * clickWindowSeconds;
    const LevelEnvelope whole (sound, sampleRate, clickWindowSeconds, hop);
    if (! std::isfinite (whole.getMaximum()))
        return std::nullopt;

    const LevelEnvelope band (ButterworthFilter::highPassed (sound, clickBandHz, sampleRate, clickFilterOrder), sampleRate, clickWindowSeconds, hop);
    const auto floor = whole.getMaximum() - clickFloorBelowLoudestDb;

    // The loudest window of a band that starts from `from` and ends by `to`.
    const auto loudest = [&] (const LevelEnvelope& levels, double from, double to)
    {
        auto level = floor;
        for (auto start = std::max (0.0, from); start + clickWindowSeconds <= to + 1.0e-9; start += hop)
            level = std::max (level, levels.getLevelAt (start));
        return level;
    };

    // The instrument may take a strike up to a sub-block early and plays a sub-block late.
    const auto strike = loudest (band, strikeSeconds - clickLeadSeconds, strikeSeconds + clickSpanSeconds);
    auto own = std::max (loudest (band, strikeSeconds - clickBeforeSeconds, strikeSeconds - clickLeadSeconds),
                         loudest (band, strikeSeconds + clickSpanSeconds, strikeSeconds + clickAfterSeconds));

    if (struckFromSilence != nullptr)
    {
        const LevelEnvelope attack (ButterworthFilter::highPassed (*struckFromSilence, clickBandHz, sampleRate, clickFilterOrder), sampleRate,
                                    clickWindowSeconds, hop);
        own = std::max (own, loudest (attack, 0.0, clickSpanSeconds));
    }

    return strike - own;
}

std::vector<std::optional<double>> PatchFigures::trackPitch (const juce::AudioBuffer<float>& sound, double sampleRate,
                                                             double fromSeconds, double toSeconds)
{
    const auto frameLength = (int) std::lround (pitchFrameSeconds * sampleRate);
    std::vector<float> mono ((size_t) sound.getNumSamples(), 0.0f);
    for (int channel = 0; channel < sound.getNumChannels(); ++channel)
        juce::FloatVectorOperations::add (mono.data(), sound.getReadPointer (channel), sound.getNumSamples());

    std::vector<std::optional<double>> pitches;
    for (auto centre = fromSeconds; centre <= toSeconds + 1.0e-9; centre += pitchTrackStepSeconds)
    {
        const auto start = (int) std::lround (centre * sampleRate) - frameLength / 2;
        if (start < 0 || start + frameLength > (int) mono.size())
            pitches.emplace_back();
        else
            pitches.push_back (PitchDetector::detectFrame (mono.data() + start, frameLength, sampleRate, pitchTrackLowestHz,
                                                           PitchDetector::highestHz, pitchTrackVoicedBelow, true));
    }
    return pitches;
}

std::optional<double> PatchFigures::measureKeyUpPitchMove (const juce::AudioBuffer<float>& hit, const juce::AudioBuffer<float>& held,
                                                           double sampleRate, double keyUpSeconds)
{
    const auto from = keyUpSeconds - keyUpFromSeconds, to = keyUpSeconds + keyUpToSeconds;
    const auto hitPitches = trackPitch (hit, sampleRate, from, to);
    const auto heldPitches = trackPitch (held, sampleRate, from, to);

    // The interval between the two: what both share (two oscillators beating, so a frame hears the
    // octave, a random LFO) cancels, and what the key-up does to the pitch is left.
    std::vector<std::optional<double>> intervals;
    for (size_t i = 0; i < hitPitches.size(); ++i)
        intervals.push_back (hitPitches[i] && heldPitches[i] ? std::optional<double> (12.0 * std::log2 (*hitPitches[i] / *heldPitches[i]))
                                                             : std::nullopt);

    // Each frame against the first one at least the span later: frames across a jump hear no single
    // period, so the pitch after it may be heard up to a frame's length further on.
    const auto span = (size_t) std::max (1L, std::lround (pitchMoveSpanSeconds / pitchTrackStepSeconds));
    const auto longest = span + (size_t) std::lround (pitchFrameSeconds / pitchTrackStepSeconds);
    std::optional<double> largest;
    for (size_t i = 0; i < intervals.size(); ++i)
    {
        if (! intervals[i])
            continue;
        for (auto j = i + span; j < intervals.size() && j <= i + longest; ++j)
        {
            if (intervals[j])
            {
                largest = std::max (largest.value_or (0.0), std::abs (*intervals[j] - *intervals[i]));
                break;
            }
        }
    }
    return largest;
}

void PatchFigures::measureKey (const KeySounds& sounds, double sampleRate)
{
    if (pitchChecked)
        if (const auto hz = PitchDetector::measure (sounds.held, sampleRate, pitchFromSeconds, heldSeconds))
            pitchCents = PitchDetector::toCents (*hz, sounds.expectedHz);

    const LevelEnvelope hitLevel (sounds.hit, sampleRate, 0.05, 0.01);
    shortHitTailSeconds = hitLevel.getTimeUntilBelow (shortHitSeconds, tailBelowLoudestDb, shortHitTailEnded);

    keySubsonicPeakDb = std::max (measureSubsonicPeakDb (sounds.held, sampleRate), measureSubsonicPeakDb (sounds.hit, sampleRate));

    if (keyUpPitchChecked)
        keyUpPitchMove = measureKeyUpPitchMove (sounds.hit, sounds.held, sampleRate, shortHitSeconds);

    if (sounds.struckAgain != nullptr)
        strikeClickDb = measureStrikeClickDb (*sounds.struckAgain, sampleRate, strikeSeconds, sounds.struckFromSilence);

    if (pitchChecked && sounds.heldLow != nullptr)
        if (const auto hz = PitchDetector::measure (*sounds.heldLow, sampleRate, pitchFromSeconds, heldSeconds))
            lowPitchCents = PitchDetector::toCents (*hz, sounds.lowExpectedHz);

    // The lines both renders hold are C7's partials, of one series or several (two oscillators a
    // fifth apart, a bell's inharmonic ones); what the standard rate adds between them is folding.
    const auto doubleRate = 2.0 * sampleRate;
    const auto high = slice (sounds.high, highFromSeconds, highSeconds, sampleRate);
    const auto highDoubleRate = slice (sounds.highDoubleRate, highFromSeconds, highSeconds, doubleRate);
    const auto partials = findSharedPartials (high, highDoubleRate, sampleRate);
    betweenHarmonicsDb = measureBetweenPartialsDb (high, sampleRate, partials);
    betweenHarmonicsDoubleRateDb = measureBetweenPartialsDb (highDoubleRate, doubleRate, partials);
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
