#include "LoudnessMeter.h"

#include <cmath>
#include <vector>

namespace osmira::factorycheck
{
namespace
{
    // The analogue prototypes behind the standard's 48 kHz table (the shelf's centre, gain and Q,
    // the high-pass's corner and Q), so the filter is the same at every rate.
    constexpr double shelfFrequency = 1681.974450955533;
    constexpr double shelfGainDb = 3.999843853973347;
    constexpr double shelfQ = 0.7071752369554196;
    constexpr double highPassFrequency = 38.13547087602444;
    constexpr double highPassQ = 0.5003270373238773;

    // Offsets the K-weighting's gain at 1 kHz so that a sine reads its mean square in dB.
    constexpr double calibration = -0.691;

    double toLoudness (double weightedMeanSquare)
    {
        return calibration + 10.0 * std::log10 (weightedMeanSquare);
    }

    /** The K-weighted signal of one channel. */
    std::vector<double> weight (const float* samples, int numSamples, const std::array<LoudnessMeter::Biquad, 2>& stages)
    {
        std::vector<double> output (samples, samples + numSamples);

        for (const auto& stage : stages)
        {
            double z1 = 0.0, z2 = 0.0;
            for (auto& value : output)
            {
                const auto x = value;
                const auto y = stage.b0 * x + z1;
                z1 = stage.b1 * x - stage.a1 * y + z2;
                z2 = stage.b2 * x - stage.a2 * y;
                value = y;
            }
        }

        return output;
    }
} // namespace

std::array<LoudnessMeter::Biquad, 2> LoudnessMeter::getKWeighting (double sampleRate)
{
    const auto shelfK = std::tan (juce::MathConstants<double>::pi * shelfFrequency / sampleRate);
    const auto vh = std::pow (10.0, shelfGainDb / 20.0);
    const auto vb = std::pow (vh, 0.4996667741545416);
    const auto shelfA0 = 1.0 + shelfK / shelfQ + shelfK * shelfK;

    const Biquad shelf { (vh + vb * shelfK / shelfQ + shelfK * shelfK) / shelfA0,
                         2.0 * (shelfK * shelfK - vh) / shelfA0,
                         (vh - vb * shelfK / shelfQ + shelfK * shelfK) / shelfA0,
                         2.0 * (shelfK * shelfK - 1.0) / shelfA0,
                         (1.0 - shelfK / shelfQ + shelfK * shelfK) / shelfA0 };

    const auto passK = std::tan (juce::MathConstants<double>::pi * highPassFrequency / sampleRate);
    const auto passA0 = 1.0 + passK / highPassQ + passK * passK;

    // The standard gives the high-pass numerator as 1, -2, 1 without normalising it.
    const Biquad highPass { 1.0, -2.0, 1.0, 2.0 * (passK * passK - 1.0) / passA0, (1.0 - passK / highPassQ + passK * passK) / passA0 };

    return { shelf, highPass };
}

std::optional<double> LoudnessMeter::measureIntegrated (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // A block is exactly four steps, so each block sums the squares of its four steps.
    const auto stepLength = (int) std::lround (stepSeconds * sampleRate);
    const auto blockLength = 4 * stepLength;
    const auto numSamples = audio.getNumSamples();

    if (audio.getNumChannels() == 0 || numSamples < blockLength || stepLength <= 0)
        return std::nullopt;

    const auto stages = getKWeighting (sampleRate);
    const auto numBlocks = 1 + (numSamples - blockLength) / stepLength;

    // Mean square of each block, summed over the channels (each weighs 1).
    std::vector<double> blockPower ((size_t) numBlocks, 0.0);

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const auto weighted = weight (audio.getReadPointer (channel), numSamples, stages);

        std::vector<double> stepSums ((size_t) (numSamples / stepLength), 0.0);
        for (size_t step = 0; step < stepSums.size(); ++step)
            for (int i = 0; i < stepLength; ++i)
                stepSums[step] += weighted[step * (size_t) stepLength + (size_t) i] * weighted[step * (size_t) stepLength + (size_t) i];

        for (size_t block = 0; block < blockPower.size(); ++block)
        {
            double sum = 0.0;
            for (size_t step = block; step < block + 4; ++step)
                sum += stepSums[step];
            blockPower[block] += sum / blockLength;
        }
    }

    const auto gatedMean = [&blockPower] (double threshold) -> std::optional<double>
    {
        double sum = 0.0;
        int count = 0;
        for (auto power : blockPower)
        {
            if (power > 0.0 && toLoudness (power) > threshold)
            {
                sum += power;
                ++count;
            }
        }
        return count > 0 ? std::optional<double> (sum / count) : std::nullopt;
    };

    const auto aboveAbsolute = gatedMean (absoluteGate);
    if (! aboveAbsolute)
        return std::nullopt;

    const auto aboveRelative = gatedMean (toLoudness (*aboveAbsolute) + relativeGate);
    return aboveRelative ? std::optional<double> (toLoudness (*aboveRelative)) : std::nullopt;
}
} // namespace osmira::factorycheck
