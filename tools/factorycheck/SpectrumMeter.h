#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace osmira::factorycheck
{
/** The power spectrum of a stretch of sound, all channels summed: Hann-windowed frames of 16,384
    samples (under 3 Hz apart at 48 kHz, so a 32.7 Hz C1 does not spill below 20 Hz) overlapping by
    half, averaged. A stretch shorter than a frame is padded with silence. Power at DC counts as
    power below any frequency. */
class SpectrumMeter
{
public:
    SpectrumMeter (const juce::AudioBuffer<float>& audio, double sampleRate);

    /** The share of the power (0 to 1) below hz; 0 for silence. */
    double getShareBelow (double hz) const;

    /** The power-weighted mean frequency in Hz; 0 for silence. */
    double getCentroid() const;

    double getTotalPower() const noexcept { return totalPower; }

    static constexpr int order = 14;
    static constexpr int frameSize = 1 << order;

private:
    double binWidth;
    std::vector<double> power; // one-sided: bin 0 is DC
    double totalPower = 0.0;
};
} // namespace osmira::factorycheck
