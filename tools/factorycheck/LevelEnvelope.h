#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace osmira::factorycheck
{
/** The short-term level of a sound in dB: the mean square over all channels in windows of a given
    length that start every hop. Window k covers [k x hop, k x hop + window). */
class LevelEnvelope
{
public:
    LevelEnvelope (const juce::AudioBuffer<float>& audio, double sampleRate, double windowSeconds, double hopSeconds);

    int getNumWindows() const noexcept { return (int) levels.size(); }

    /** The level of window k in dB (-infinity for silence). */
    double getLevel (int window) const { return levels[(size_t) window]; }

    /** The level of the window that starts at seconds (the last window's beyond the end). */
    double getLevelAt (double seconds) const;

    /** The loudest window's level in dB. */
    double getMaximum() const noexcept { return maximum; }

    /** Seconds from fromSeconds to the end of the last window louder than (maximum - belowMaximumDb),
        0 when none ends after fromSeconds. hasEnded tells whether a window at or below that level
        follows it, that is whether the sound was heard to end before the audio did. */
    double getTimeUntilBelow (double fromSeconds, double belowMaximumDb, bool& hasEnded) const;

    /** The largest fall of the level over spanSeconds for windows starting from fromSeconds up to
        toSeconds, in dB. Levels are floored at (maximum - floorBelowMaximumDb), so a sound fading
        into silence falls at most that far. */
    double getLargestFall (double fromSeconds, double toSeconds, double spanSeconds, double floorBelowMaximumDb) const;

private:
    double windowSeconds, hopSeconds;
    std::vector<double> levels;
    double maximum;

    int toWindow (double seconds) const;
};
} // namespace osmira::factorycheck
