/*
 * Boils audio down to one level per window, after which every question is answered from those
 * levels without the samples. The loudest window is the reference for the thresholds and floors,
 * so a sound and a quieter copy of it give the same times and falls.
 */
#include "LevelEnvelope.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace osmira::factorycheck
{
LevelEnvelope::LevelEnvelope (const juce::AudioBuffer<float>& audio, double sampleRate, double windowLength, double hopLength)
    : windowSeconds (windowLength), hopSeconds (hopLength), maximum (-std::numeric_limits<double>::infinity())
{
    // At least one sample each; a hop of 0 would keep the window loop below from ever advancing.
    const auto window = std::max (1, (int) std::lround (windowSeconds * sampleRate));
    const auto hop = std::max (1, (int) std::lround (hopSeconds * sampleRate));
    const auto numSamples = audio.getNumSamples();
    const auto numChannels = std::max (1, audio.getNumChannels());

    // Running sums of squares, so each window costs two look-ups.
    std::vector<double> cumulative ((size_t) numSamples + 1, 0.0);
    // Afterwards cumulative[n] holds the squares of the first n samples of all channels together,
    // and the difference of two entries is the energy between them.
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const auto* samples = audio.getReadPointer (channel);
        double sum = 0.0;
        for (int i = 0; i < numSamples; ++i)
        {
            sum += (double) samples[i] * samples[i];
            cumulative[(size_t) i + 1] += sum;
        }
    }

    // Takes whole windows only. Audio shorter than one window leaves levels empty and maximum at
    // -infinity.
    for (int start = 0; start + window <= numSamples; start += hop)
    {
        const auto meanSquare = (cumulative[(size_t) (start + window)] - cumulative[(size_t) start]) / (window * numChannels);
        const auto level = meanSquare > 0.0 ? 10.0 * std::log10 (meanSquare) : -std::numeric_limits<double>::infinity();
        levels.push_back (level);
        maximum = std::max (maximum, level);
    }
}

int LevelEnvelope::toWindow (double seconds) const
{
    // Picks the first window that starts at or after seconds. The small subtraction absorbs
    // rounding: 0.07 / 0.01 comes out just above 7 and would otherwise give window 8. The result
    // can equal getNumWindows(), so callers limit it before indexing.
    return std::clamp ((int) std::ceil (seconds / hopSeconds - 1.0e-9), 0, getNumWindows());
}

double LevelEnvelope::getLevelAt (double seconds) const
{
    if (levels.empty())
        return -std::numeric_limits<double>::infinity();
    return levels[(size_t) std::min (toWindow (seconds), getNumWindows() - 1)];
}

double LevelEnvelope::getTimeUntilBelow (double fromSeconds, double belowMaximumDb, bool& hasEnded) const
{
    const auto threshold = maximum - belowMaximumDb;
    int last = -1;

    // Looks for the last loud window and not the first quiet one, so a pause within the sound does
    // not count as its end. With a hop of 0.01 s and a window of 0.02 s, a last loud window 50
    // ends at 0.52 s.
    for (int k = 0; k < getNumWindows(); ++k)
        if (levels[(size_t) k] > threshold)
            last = k;

    hasEnded = last + 1 < getNumWindows();

    const auto end = last < 0 ? 0.0 : last * hopSeconds + windowSeconds;
    return std::max (0.0, end - fromSeconds);
}

double LevelEnvelope::getLargestFall (double fromSeconds, double toSeconds, double spanSeconds, double floorBelowMaximumDb) const
{
    const auto floor = maximum - floorBelowMaximumDb;
    const auto span = std::max (1, (int) std::lround (spanSeconds / hopSeconds));
    const auto first = toWindow (fromSeconds);
    // Stops one span before the last window, so k + span stays a valid index.
    const auto last = std::min (toWindow (toSeconds), getNumWindows() - 1 - span);
    double largest = 0.0;

    // With a maximum of -10 dB and a floor 60 dB below it, a drop from -20 dB to silence counts as
    // 50 dB.
    for (int k = first; k <= last; ++k)
        largest = std::max (largest, std::max (levels[(size_t) k], floor) - std::max (levels[(size_t) (k + span)], floor));

    return largest;
}
} // namespace osmira::factorycheck
