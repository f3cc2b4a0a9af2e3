/*
 * Filters a copy of a sound through a chain of second-order sections, leaving the input as it was.
 * The low- and high-pass entry points differ only in the flag they hand to the shared routine.
 * There each channel passes through all sections in double precision and is rounded to float once,
 * at the end.
 */
#include "ButterworthFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace osmira::factorycheck
{
juce::AudioBuffer<float> ButterworthFilter::lowPassed (const juce::AudioBuffer<float>& audio, double hz, double sampleRate, int order)
{
    return filtered (audio, hz, sampleRate, order, false);
}

juce::AudioBuffer<float> ButterworthFilter::highPassed (const juce::AudioBuffer<float>& audio, double hz, double sampleRate, int order)
{
    return filtered (audio, hz, sampleRate, order, true);
}

juce::AudioBuffer<float> ButterworthFilter::filtered (const juce::AudioBuffer<float>& audio, double hz, double sampleRate, int order, bool high)
{
    // Each section supplies two orders, so the order must be even.
    jassert (order >= 2 && order % 2 == 0);
    juce::AudioBuffer<float> result (audio);
    std::vector<double> samples ((size_t) audio.getNumSamples());

    for (int channel = 0; channel < result.getNumChannels(); ++channel)
    {
        auto* data = result.getWritePointer (channel);
        std::copy (data, data + result.getNumSamples(), samples.begin());

        // Second-order sections whose poles sit on the Butterworth circle: Q = 1 / (2 cos ((2k - 1) pi / 2n)).
        for (int k = 1; k <= order / 2; ++k)
        {
            // Order 2 gives one section with Q 0.707; order 4 gives two, with Q 0.541 and 1.307.
            const auto q = 1.0 / (2.0 * std::cos ((2 * k - 1) * juce::MathConstants<double>::pi / (2 * order)));
            // A new filter per section and channel starts from silence, so no state leaks between
            // channels.
            juce::dsp::IIR::Filter<double> section (high ? juce::dsp::IIR::Coefficients<double>::makeHighPass (sampleRate, hz, q)
                                                         : juce::dsp::IIR::Coefficients<double>::makeLowPass (sampleRate, hz, q));
            for (auto& sample : samples)
                sample = section.processSample (sample);
        }

        for (int i = 0; i < result.getNumSamples(); ++i)
            data[i] = (float) samples[(size_t) i];
    }

    return result;
}
} // namespace osmira::factorycheck
