#include "Rev12Filter.h"

#include "HV_Shared_Lib/utils/ApproximatelyEqual.h"
#include "parameters/LookupTable.h"
#include "utils/FastMath.h"

#include <cmath>
#include <cstddef>

namespace osmira::dsp
{
namespace
{
    const VoiceFilterBase::Model rev12Model {
        6.7553196f, 12735.0f, 10.474f, 20.0f, false, 0.64f,
        { 0.953f, 0.911f, 0.95f, 0.948f, 0.912f, 0.934f, 0.926f, 0.922f, 0.938f, 0.955f }
    };

    /** The measured calibration of the modelled filter, by cutoff in whole hertz and by resonance. */
    struct Calibration
    {
        using FrequencyTable = LookupTable<float, unsigned long long>;
        FrequencyTable drive, bias, asymmetry;
        LookupTable<float, float> resonance;

        static const Calibration& get()
        {
            static const Calibration calibration {
                FrequencyTable ({ 0.0703f, 0.0703f, 0.0703f, 0.0703f, 0.0839f, 0.1533f, 0.1533f, 0.2975f, 0.4652f, 0.652f, 0.652f },
                                { 0, 20, 109, 196, 387, 1000, 1969, 3961, 9913, 17249, 20000 }, 0.0f, 20000.0f),
                FrequencyTable ({ 0.0f, 0.0f, 0.0f, 0.0f, 0.2965f, 0.167f, 0.34f, 0.26f, 0.26f, 0.37f, 0.37f },
                                { 0, 20, 123, 396, 750, 1904, 3830, 5687, 9414, 16336, 20000 }, 0.0f, 20000.0f),
                FrequencyTable ({ 0.0003f, 0.0003f, 0.0003f, 0.0003f, 0.0004f, 0.001f, 0.003f, 0.002f, 0.001f, 0.0f, 0.0f },
                                { 0, 20, 123, 396, 750, 1904, 3830, 5687, 9414, 16336, 20000 }, 0.0f, 20000.0f),
                LookupTable<float, float> ({ 0.0f, 0.9592f, 1.76f, 2.056f, 2.1252f, 2.1f, 2.1f },
                                           { 0.0f, 0.25f, 0.5f, 0.64f, 0.75f, 120.0f / 127.0f, 1.0f }, 0.0f, 1.0f)
            };
            return calibration;
        }
    };

    constexpr float maximumK = 2.1f;
    constexpr float inputGainScale = 0.1664f;
    // The warped angle stays below a quarter turn at any sample rate: cutoff at most 1/8 of the
    // oversampled rate (the base-rate Nyquist frequency), as the Rev 3 model limits it.
    constexpr float maximumCutoffFraction = 0.125f;
} // namespace

Rev12Filter::Rev12Filter (int voiceIndexToUse)
    : VoiceFilterBase (rev12Model, filterEnvelope, voiceIndexToUse), filterEnvelope (voiceIndexToUse)
{
    Calibration::get();
}

void Rev12Filter::prepare (float newSampleRate, int maximumBlockSize)
{
    prepareBase (newSampleRate, maximumBlockSize);
    batchCoefficients.assign (static_cast<size_t> (std::max (1, maximumBlockSize)), Coefficients {});
    for (auto& buffer : scratch)
        buffer.assign (batchCoefficients.size(), 0.0f);
    inverseOversampledRate = 1.0f / (VoiceOversampler::factor * newSampleRate);
    k.reset (std::max (1, static_cast<int> (std::floor (0.01f * newSampleRate))));
    k.setCurrentAndTargetValue (k.getTargetValue());
    drive.value = 0.0f;
    computedFrom = {};
    drive.coefficient = 1.0f / std::max (1.0f, std::floor (0.001f * newSampleRate));
    coefficients.highPass = highPassCoefficient;
}

void Rev12Filter::setResonance (float value) noexcept
{
    resonanceValue = value;
    k.setTargetValue (Calibration::get().resonance.processSample (value));
}

void Rev12Filter::idle (int numSamples) noexcept
{
    VoiceFilterBase::idle (numSamples);
    k.skip (numSamples);
}

void Rev12Filter::computeCoefficients (int n) noexcept
{
    const auto& calibration = Calibration::get();
    const auto* cutoffValues = cutoffs.data();
    auto* out = batchCoefficients.data();
    auto& from = computedFrom;

    // Once the cutoff, resonance and smoothers rest, the coefficients of the last sample still hold.
    auto unchanged = ! k.isSmoothing() && k.getTargetValue() == from.k && resonanceValue == from.resonance
                  && qCompensationGain == from.qCompensationGain && halvane::approximatelyEqual (drive.value, from.driveTarget);
    for (int i = 0; i < n && unchanged; ++i)
        unchanged = cutoffValues[i] == from.cutoff;

    if (unchanged)
    {
        std::fill (out, out + n, coefficients);
        return;
    }

    // The recursive part, sample by sample: k's glide, the drive smoother and the calibration by whole
    // hertz and by resonance (pure functions of their inputs, looked up again only when one changes;
    // the cutoff often stays within one hertz for several samples, k rests once its glide ends).
    // Computing a sample whose inputs did not change gives again what it gave, so nothing is skipped.
    const auto* indices = cutoffIndices.data();
    auto* kValues = scratch[0].data();
    auto* drives = scratch[1].data();
    auto* biases = scratch[2].data();
    auto* asymmetries = scratch[3].data();
    // Local copies of the smoothers and the cache: stores to the arrays cannot alias them, so the
    // recursion stays in registers.
    auto cache = calibrated;
    auto driveState = drive;
    auto kState = k;
    auto driveTarget = from.driveTarget;

    for (int i = 0; i < n; ++i)
    {
        const auto nextK = kState.getNextValue();
        const auto kRatio = nextK / maximumK;

        if (indices[i] != cache.cutoffIndex)
        {
            cache.cutoffIndex = indices[i];
            cache.drive = calibration.drive.processSample (indices[i]);
            cache.bias = calibration.bias.processSample (indices[i]);
            cache.asymmetry = calibration.asymmetry.processSample (indices[i]);
        }
        if (kRatio != cache.kRatio)
        {
            cache.kRatio = kRatio;
            cache.kRatioPower = fastPow (kRatio, 12.0f);
        }

        driveTarget = (1.0f - 0.5f * cache.kRatioPower) * cache.drive;
        kValues[i] = nextK;
        drives[i] = std::max (1.0e-6f, halvane::onePoleStep (driveState, driveTarget));
        biases[i] = cache.bias;
        asymmetries[i] = cache.asymmetry;
    }

    calibrated = cache;
    drive = driveState;
    k = kState;

    // The rest has no state: straight-line arithmetic over the run, in the per-sample order.
    const auto r = resonanceValue;
    const auto inputGainBase = 0.4f * (2.0f * r - 1.0f) * (2.0f * r - 1.0f) + 0.6f;
    const auto inputGainFactor = inputGainBase * inputGainScale * qCompensationGain;
    const auto outputGain = 0.5f * (1.0f - r) + 0.5f;
    const auto inverseRate = inverseOversampledRate;
    const auto highPass = coefficients.highPass;

    const auto one = [&] (int i) noexcept {
        const auto kRatio = kValues[i] / maximumK;
        const auto fraction = std::min (maximumCutoffFraction, cutoffValues[i] * inverseRate);
        const auto t = fastTan (juce::MathConstants<float>::twoPi * fraction);
        const auto g = t / (1.0f + t);
        const auto feedbackGain = (std::max (4.0f * g, 0.15f) + 1.0f) * std::max (kRatio, 0.1f) + 0.9f;
        out[i] = { g, kValues[i], feedbackGain, inputGainFactor * drives[i], drives[i], 1.0f / drives[i], biases[i], asymmetries[i], outputGain, highPass };
    };

    // Four at a time (Float4 rounds as the scalar code and its min and max are std::min and std::max),
    // transposed into the per-sample structs: g .. inputGain and drive .. asymmetry are four floats each.
    static_assert (offsetof (Coefficients, k) == offsetof (Coefficients, g) + sizeof (float)
                   && offsetof (Coefficients, feedbackGain) == offsetof (Coefficients, g) + 2 * sizeof (float)
                   && offsetof (Coefficients, inputGain) == offsetof (Coefficients, g) + 3 * sizeof (float)
                   && offsetof (Coefficients, inverseDrive) == offsetof (Coefficients, drive) + sizeof (float)
                   && offsetof (Coefficients, bias) == offsetof (Coefficients, drive) + 2 * sizeof (float)
                   && offsetof (Coefficients, asymmetry) == offsetof (Coefficients, drive) + 3 * sizeof (float));
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        using F = Float4;
        const auto kValue = F::load (kValues + i);
        const auto kRatio = kValue / F::fill (maximumK);
        const auto fraction = min (F::fill (maximumCutoffFraction), F::load (cutoffValues + i) * F::fill (inverseRate));
        const auto t = fastTan (F::fill (juce::MathConstants<float>::twoPi) * fraction);
        auto g = t / (F::fill (1.0f) + t);
        auto d = F::load (drives + i);
        auto feedbackGain = (max (F::fill (4.0f) * g, F::fill (0.15f)) + F::fill (1.0f)) * max (kRatio, F::fill (0.1f)) + F::fill (0.9f);
        auto inputGain = F::fill (inputGainFactor) * d;
        auto inverseDrive = F::fill (1.0f) / d;
        auto k4 = kValue;
        auto bias = F::load (biases + i), asymmetry = F::load (asymmetries + i);
        F::transpose (g, k4, feedbackGain, inputGain);
        F::transpose (d, inverseDrive, bias, asymmetry);
        const F first[] { g, k4, feedbackGain, inputGain }, second[] { d, inverseDrive, bias, asymmetry };
        for (int j = 0; j < 4; ++j)
        {
            auto& c = out[i + j];
            first[j].store (&c.g);
            second[j].store (&c.drive);
            c.outputGain = outputGain;
            c.highPass = highPass;
        }
    }
    for (; i < n; ++i)
        one (i);

    coefficients = out[n - 1];
    from.k = kValues[n - 1];
    from.cutoff = cutoffValues[n - 1];
    from.resonance = resonanceValue;
    from.qCompensationGain = qCompensationGain;
    from.driveTarget = driveTarget;
}

float Rev12Filter::processStages (Stages& s, const Coefficients& c, float x) noexcept
{
    auto u = fastTanh (x * c.inputGain) - fastTanh (s.s4 * c.k);
    u *= c.feedbackGain;
    s.s1 = fastTanh ((u - s.s1) * c.g + s.s1);
    s.s2 = fastTanh ((s.s1 - s.s2) * c.g + s.s2);
    s.s3 = fastTanh ((s.s2 - s.s3) * c.g + s.s3);
    const auto v = (s.s3 - s.s4) * c.g + s.s4;
    s.s4 = fastTanh (asymmetric (v, c.asymmetry));
    const auto o = fastTanh (s.s4 * c.inverseDrive + c.bias) - c.bias;
    return s.highPass.process (o, c.highPass) * c.outputGain;
}

void Rev12Filter::process (float* samples, int n, int startSample) noexcept
{
    renderOversampled (
        samples, n, startSample, [this] (int m) { computeCoefficients (m); },
        [this] (const Coefficients& c, float x) { return processStages (stages, c, x); }, stages, batchCoefficients);
}

void Rev12Filter::beginBatch (int n, int startSample) noexcept
{
    beginOversampledBatch (n, startSample, [this] (int m) { computeCoefficients (m); }, batchCoefficients);
}

void Rev12Filter::finishBatch() noexcept
{
    finishBlock (stages);
}
} // namespace osmira::dsp
