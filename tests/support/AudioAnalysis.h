#pragma once

// Measurements on rendered audio for the DSP tests: frequency, level at a frequency, and health checks.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace osmira::test
{
/** Mean frequency from the first to the last upward zero crossing (linearly interpolated) of the signal
    with its mean removed; 0 when there are fewer than two crossings. Precise for any periodic signal
    that crosses its mean upward once per cycle. */
inline double measureFrequency (const std::vector<float>& x, double sampleRate)
{
    if (x.size() < 2)
        return 0.0;

    const auto mean = std::accumulate (x.begin(), x.end(), 0.0) / static_cast<double> (x.size());
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (size_t i = 1; i < x.size(); ++i)
    {
        const auto a = x[i - 1] - mean;
        const auto b = x[i] - mean;

        if (a < 0.0 && b >= 0.0)
        {
            const auto t = static_cast<double> (i - 1) + a / (a - b);
            if (crossings == 0)
                first = t;
            last = t;
            ++crossings;
        }
    }

    return crossings < 2 ? 0.0 : (crossings - 1) * sampleRate / (last - first);
}

/** Amplitude of the component at frequency hz (a sine of amplitude A reads about A), from a
    Blackman-Harris windowed single-bin DFT over the whole signal. */
inline double magnitudeAt (const std::vector<float>& x, double sampleRate, double hz)
{
    const auto n = static_cast<double> (x.size());
    const auto twoPi = 6.283185307179586;
    double re = 0.0, im = 0.0, windowSum = 0.0;

    for (size_t i = 0; i < x.size(); ++i)
    {
        const auto p = twoPi * static_cast<double> (i) / n;
        const auto w = 0.35875 - 0.48829 * std::cos (p) + 0.14128 * std::cos (2.0 * p) - 0.01168 * std::cos (3.0 * p);
        const auto phase = twoPi * hz * static_cast<double> (i) / sampleRate;
        re += w * x[i] * std::cos (phase);
        im -= w * x[i] * std::sin (phase);
        windowSum += w;
    }

    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}

inline double rms (const std::vector<float>& x)
{
    if (x.empty())
        return 0.0;
    double sum = 0.0;
    for (auto v : x)
        sum += static_cast<double> (v) * v;
    return std::sqrt (sum / static_cast<double> (x.size()));
}

inline float peak (const std::vector<float>& x)
{
    float p = 0.0f;
    for (auto v : x)
        p = std::max (p, std::abs (v));
    return p;
}

/** True when every value is finite and none is denormal. */
inline bool isHealthy (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v) && std::fpclassify (v) != FP_SUBNORMAL; });
}

inline double toDecibels (double ratio)
{
    return 20.0 * std::log10 (std::max (ratio, 1.0e-12));
}

inline std::vector<float> slice (const std::vector<float>& x, size_t from, size_t to)
{
    return { x.begin() + static_cast<long> (std::min (from, x.size())), x.begin() + static_cast<long> (std::min (to, x.size())) };
}

/** The signal above hz: two second-order Butterworth high-pass sections (bilinear, in double
    precision), falling 24 dB an octave below the corner. */
inline std::vector<float> highPassed (const std::vector<float>& x, double hz, double sampleRate)
{
    const auto w = 2.0 * 3.141592653589793 * hz / sampleRate;
    const auto alpha = std::sin (w) / std::sqrt (2.0);
    const auto c = std::cos (w), a0 = 1.0 + alpha;
    const double b0 = (1.0 + c) / 2.0 / a0, b1 = -(1.0 + c) / a0, b2 = b0, a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;

    std::vector<double> y (x.begin(), x.end());
    for (int section = 0; section < 2; ++section)
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (auto& v : y)
        {
            const auto out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = out;
            v = out;
        }
    }
    return { y.begin(), y.end() };
}

/** The RMS level in dB of the loudest window of windowLength samples that starts from `from` up to
    (not including) `to`, stepping by a quarter window; -240 dB for silence. */
inline double loudestWindowDb (const std::vector<float>& x, size_t from, size_t to, size_t windowLength)
{
    double loudest = 0.0;
    const auto step = std::max<size_t> (1, windowLength / 4);
    for (auto start = from; start < to && start + windowLength <= x.size(); start += step)
    {
        double sum = 0.0;
        for (auto i = start; i < start + windowLength; ++i)
            sum += static_cast<double> (x[i]) * x[i];
        loudest = std::max (loudest, sum / static_cast<double> (windowLength));
    }
    return 10.0 * std::log10 (std::max (loudest, 1.0e-24));
}

/** The longest run of consecutive samples that are exactly zero (a sounding signal crosses zero
    between samples, so a run of more than a couple means missing sound). */
inline size_t longestZeroRun (const std::vector<float>& x)
{
    size_t longest = 0, run = 0;
    for (auto v : x)
    {
        run = v == 0.0f ? run + 1 : 0;
        longest = std::max (longest, run);
    }
    return longest;
}

/** RMS of the difference between the signal and itself delayed by a (fractional) period, relative to its
    RMS: near 0 for a signal periodic at that period, whatever the mix of phases in it. */
inline double periodicResidual (const std::vector<float>& x, double period)
{
    const auto whole = (size_t) period;
    const auto fraction = period - (double) whole;
    double difference = 0.0, energy = 0.0;
    for (size_t i = whole + 1; i < x.size(); ++i)
    {
        const auto delayed = (1.0 - fraction) * x[i - whole] + fraction * x[i - whole - 1];
        difference += (x[i] - delayed) * (x[i] - delayed);
        energy += (double) x[i] * x[i];
    }
    return energy > 0.0 ? std::sqrt (difference / energy) : 1.0;
}
} // namespace osmira::test
