#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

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

    /** The same with frames of 2^frameOrder samples shaped by window: a window of low side lobes
        (Blackman-Harris) keeps the power of strong partials from leaking between them. */
    SpectrumMeter (const juce::AudioBuffer<float>& audio, double sampleRate, int frameOrder,
                   juce::dsp::WindowingFunction<float>::WindowingMethod window);

    /** The share of the power (0 to 1) below hz; 0 for silence. */
    double getShareBelow (double hz) const;

    /** The power-weighted mean frequency in Hz; 0 for silence. */
    double getCentroid() const;

    double getTotalPower() const noexcept { return totalPower; }

    /** The power of the bins whose centre lies from lowHz up to (not including) highHz. */
    double getPowerBetween (double lowHz, double highHz) const;

    double getBinWidth() const noexcept { return binWidth; }

    /** The bins from DC up to half the rate, and the power of one of them. */
    int getNumBins() const noexcept { return (int) power.size(); }
    double getBinPower (int bin) const { return power[(size_t) bin]; }

    static constexpr int order = 14;
    static constexpr int frameSize = 1 << order;

private:
    double binWidth;
    std::vector<double> power; // one-sided: bin 0 is DC
    double totalPower = 0.0;
};
} // namespace osmira::factorycheck
