#include "PitchDetector.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace osmira::factorycheck
{
std::optional<double> PitchDetector::detectFrame (const float* samples, int numSamples, double sampleRate, double lowest, double highest,
                                                  double voicedBelow, bool wholePeriod)
{
    const auto shortestLag = std::max (2, (int) std::floor (sampleRate / highest));
    const auto longestLag = (int) std::ceil (sampleRate / lowest);
    const auto window = numSamples - longestLag - 1;
    if (window < longestLag)
        return std::nullopt;

    double energy = 0.0;
    for (int i = 0; i < window; ++i)
        energy += (double) samples[i] * samples[i];
    if (energy < 1.0e-12 * window)
        return std::nullopt;

    // The normalised difference d'(lag) = d(lag) lag / sum of d(1 .. lag); d'(0) = 1.
    std::vector<double> normalised ((size_t) longestLag + 2, 1.0);
    double runningSum = 0.0;
    for (int lag = 1; lag <= longestLag + 1; ++lag)
    {
        double difference = 0.0;
        for (int i = 0; i < window; ++i)
        {
            const auto delta = (double) samples[i] - samples[i + lag];
            difference += delta * delta;
        }
        runningSum += difference;
        normalised[(size_t) lag] = runningSum > 0.0 ? difference * lag / runningSum : 1.0;
    }

    int best = -1;
    for (int lag = shortestLag; lag <= longestLag; ++lag)
    {
        if (normalised[(size_t) lag] < threshold)
        {
            while (lag < longestLag && normalised[(size_t) lag + 1] < normalised[(size_t) lag])
                ++lag;
            best = lag;
            break;
        }
    }

    if (best < 0)
    {
        best = shortestLag;
        for (int lag = shortestLag; lag <= longestLag; ++lag)
            if (normalised[(size_t) lag] < normalised[(size_t) best])
                best = lag;
    }

    if (normalised[(size_t) best] > voicedBelow)
        return std::nullopt;

    // Odd harmonics cancelled for a moment (two oscillators beating half a cycle apart) leave a
    // waveform that nearly repeats at half its period: deeper at the whole period, that is heard.
    if (wholePeriod && 2 * best + 2 <= longestLag && normalised[(size_t) best] > cleanBelow
        && normalised[(size_t) (2 * best)] < normalised[(size_t) best])
        best = (int) (std::min_element (normalised.begin() + 2 * best - 2, normalised.begin() + 2 * best + 3) - normalised.begin());

    const auto before = normalised[(size_t) best - 1], at = normalised[(size_t) best], after = normalised[(size_t) best + 1];
    const auto curvature = before - 2.0 * at + after;
    const auto shift = curvature > 0.0 ? std::clamp (0.5 * (before - after) / curvature, -0.5, 0.5) : 0.0;
    return sampleRate / (best + shift);
}

std::optional<double> PitchDetector::measure (const juce::AudioBuffer<float>& audio, double sampleRate, double fromSeconds, double toSeconds,
                                             double lowest, double highest)
{
    const auto from = std::clamp ((int) std::lround (fromSeconds * sampleRate), 0, audio.getNumSamples());
    const auto to = std::clamp ((int) std::lround (toSeconds * sampleRate), from, audio.getNumSamples());

    std::vector<float> mono ((size_t) (to - from), 0.0f);
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = from; i < to; ++i)
            mono[(size_t) (i - from)] += audio.getSample (channel, i);

    // One frame over the whole stretch: two oscillators a few cents apart drift through every phase
    // over a beat, and a short frame caught where they cancel each other's odd harmonics hears the
    // octave above.
    return detectFrame (mono.data(), (int) mono.size(), sampleRate, lowest, highest);
}

double PitchDetector::toCents (double hz, double expectedHz)
{
    return 1200.0 * std::log2 (hz / expectedHz);
}
} // namespace osmira::factorycheck
