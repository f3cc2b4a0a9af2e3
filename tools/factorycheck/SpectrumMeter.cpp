/*
 * Turns a sound into a power spectrum once, in the constructor, and answers every later question
 * from the stored bins. Power is added up over all frames and channels without scaling by their
 * number or by the window, so the shares and the centroid, being ratios, are unaffected, while
 * absolute powers grow with the length of the sound. The queries are const and never touch the
 * audio again.
 */
#include "SpectrumMeter.h"

namespace osmira::factorycheck
{
SpectrumMeter::SpectrumMeter (const juce::AudioBuffer<float>& audio, double sampleRate)
    : SpectrumMeter (audio, sampleRate, order, juce::dsp::WindowingFunction<float>::hann)
{
}

SpectrumMeter::SpectrumMeter (const juce::AudioBuffer<float>& audio, double sampleRate, int frameOrder,
                              juce::dsp::WindowingFunction<float>::WindowingMethod windowShape)
    : binWidth (sampleRate / (1 << frameOrder)), power ((size_t) (1 << frameOrder) / 2 + 1, 0.0)
{
    const auto frameLength = 1 << frameOrder;
    juce::dsp::FFT fft (frameOrder);
    std::vector<float> window ((size_t) frameLength);
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t) frameLength, windowShape, false);

    // The real-only transform works in place and leaves interleaved real and imaginary parts,
    // hence twice the frame length.
    std::vector<float> frame (2 * (size_t) frameLength);
    const auto numSamples = audio.getNumSamples();
    const auto hop = frameLength / 2;

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const auto* samples = audio.getReadPointer (channel);

        // The test for start 0 lets a short sound through once, padded with zeros. Later frames
        // must fit whole, so a remainder shorter than a hop goes unmeasured.
        for (int start = 0; start == 0 || start + frameLength <= numSamples; start += hop)
        {
            // The buffer still holds the previous frame's spectrum, which would otherwise stand
            // where the padding belongs.
            std::fill (frame.begin(), frame.end(), 0.0f);
            for (int i = 0; i < frameLength && start + i < numSamples; ++i)
                frame[(size_t) i] = samples[start + i] * window[(size_t) i];

            fft.performRealOnlyForwardTransform (frame.data(), true);

            // One-sided: every bin but DC and Nyquist stands for its mirror too.
            for (size_t bin = 0; bin < power.size(); ++bin)
            {
                const auto re = (double) frame[2 * bin];
                const auto im = (double) frame[2 * bin + 1];
                const auto mirrored = bin == 0 || bin == power.size() - 1 ? 1.0 : 2.0;
                power[bin] += mirrored * (re * re + im * im);
            }
        }
    }

    for (auto value : power)
        totalPower += value;
}

double SpectrumMeter::getShareBelow (double hz) const
{
    if (totalPower <= 0.0)
        return 0.0;

    double below = 0.0;
    for (size_t bin = 0; bin < power.size() && (double) bin * binWidth < hz; ++bin)
        below += power[bin];
    return below / totalPower;
}

double SpectrumMeter::getPowerBetween (double lowHz, double highHz) const
{
    // Rounding up both ends makes adjoining ranges share no bin: with bins 2.93 Hz apart, 20 to 40
    // Hz takes bins 7 to 13, and a range from 40 Hz starts at bin 14.
    const auto first = (size_t) std::clamp ((int) std::ceil (lowHz / binWidth), 0, (int) power.size());
    // Held at first or above, so a reversed range gives 0.
    const auto end = (size_t) std::clamp ((int) std::ceil (highHz / binWidth), (int) first, (int) power.size());
    double sum = 0.0;
    for (auto bin = first; bin < end; ++bin)
        sum += power[bin];
    return sum;
}

double SpectrumMeter::getCentroid() const
{
    if (totalPower <= 0.0)
        return 0.0;

    double weighted = 0.0;
    for (size_t bin = 0; bin < power.size(); ++bin)
        weighted += (double) bin * binWidth * power[bin];
    return weighted / totalPower;
}
} // namespace osmira::factorycheck
