/*
 * Runs a four-stage ladder filter whose coefficients are worked out for a whole block before the
 * stages run. computeCoefficients() turns the block's cutoffs and the current resonance into one
 * Coefficients entry per input sample, and processStages() applies an entry to one high-rate
 * sample, keeping its memory in Stages. Two caches save work: one skips the whole computation when
 * no input has changed, the other skips the table look-ups while the whole-hertz cutoff stays the
 * same. prepare() must come first, as it sizes the arrays these steps write to.
 */
#include "Rev3Filter.h"

#include "parameters/LookupTable.h"

#include <cmath>

namespace osmira::dsp
{
namespace
{
    const VoiceFilterBase::Model rev3Model {
        6.318408f, 13300.0f, 10.566f, 27.0f, true, 0.62f,
        { 0.984f, 1.032f, 1.003f, 0.998f, 0.989f, 0.996f, 0.997f, 1.015f, 0.969f, 1.016f }
    };

    struct Rev3Calibration
    {
        using FrequencyTable = LookupTable<float, unsigned long long>;
        // The initialiser in get() fills these by position, and all four have the same type, so a
        // changed order here would swap the tables without a compile error.
        FrequencyTable compensation, resonanceScale, asymmetry, drive;
        LookupTable<float, float> resonance;

        static const Rev3Calibration& get()
        {
            static const std::vector<unsigned long long> c { 0, 27, 237, 583, 1494, 3176, 6333, 11262, 19365, 20000 };
            static const Rev3Calibration calibration {
                FrequencyTable ({ 0.159f, 0.159f, 0.159f, 0.159f, 0.159f, 0.069f, 0.069f, 0.123f, 0.063f, 0.063f }, c, 0.0f, 20000.0f),
                FrequencyTable ({ 0.91f, 0.91f, 0.91f, 0.924f, 0.994f, 0.944f, 0.907f, 0.738f, 0.633f, 0.633f }, c, 0.0f, 20000.0f),
                FrequencyTable ({ 0.006f, 0.006f, 0.006f, 0.006f, 0.006f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f }, c, 0.0f, 20000.0f),
                FrequencyTable ({ 1.131f, 1.131f, 1.131f, 1.131f, 1.556f, 1.556f, 1.556f, 1.556f, 1.556f, 1.556f }, c, 0.0f, 20000.0f),
                LookupTable<float, float> ({ 0.0f, 0.29f, 0.609f, 0.82f, 0.93f, 1.0f, 1.0f },
                                           { 0.0f, 0.25f, 0.5f, 0.62f, 0.75f, 120.0f / 127.0f, 1.0f }, 0.0f, 1.0f)
            };
            return calibration;
        }
    };

    constexpr float rev3MaximumK = 5.0f;
    constexpr float rev3InputGainScale = -0.138f; // the model inverts the signal
    constexpr float rev3MaximumCutoffFraction = 0.125f; // of the oversampled rate: the base-rate Nyquist
    constexpr float rev3StageCutoffRatios[] { 1.0f, 0.98f, 1.02f, 1.01f };
} // namespace

Rev3Filter::Rev3Filter (int voiceIndexToUse)
    : VoiceFilterBase (rev3Model, filterEnvelope, voiceIndexToUse), filterEnvelope (voiceIndexToUse)
{
    // Builds the shared tables now, so that the first audio block does not have to.
    Rev3Calibration::get();
}

void Rev3Filter::prepare (float newSampleRate, int maximumBlockSize)
{
    prepareBase (newSampleRate, maximumBlockSize);
    batchCoefficients.assign (static_cast<size_t> (std::max (1, maximumBlockSize)), Coefficients {});
    for (auto& buffer : scratch)
        buffer.assign (batchCoefficients.size(), 0.0f);
    calibrated = {};
    inverseOversampledRate = 1.0f / (VoiceOversampler::factor * newSampleRate);
    coefficients.highPass = highPassCoefficient;
    // The sample rate is not among the compared inputs, so without this reset a new rate at an
    // unchanged cutoff could keep the old stage coefficients.
    computedFrom = {};
    reset();
}

void Rev3Filter::setResonance (float value) noexcept
{
    // Stores the calibrated value, not the control position: a control of 0.62 is listed as 0.82.
    // There is no glide; the next computeCoefficients() sees the difference and recomputes.
    resonanceValue = Rev3Calibration::get().resonance.processSample (value);
}

// Needs n of at least 1, since it reads element n - 1, and at most the prepared block size.
void Rev3Filter::computeCoefficients (int n) noexcept
{
    const auto* cutoffValues = cutoffs.data();
    auto* out = batchCoefficients.data();
    auto& from = computedFrom;

    // Unchanged cutoff, resonance and gain: the coefficients of the last sample still hold.
    auto unchanged = resonanceValue == from.resonance && qCompensationGain == from.qCompensationGain;
    // Compares with the last cutoff of the previous run, so after a sweep ends the shortcut
    // applies once a full block rests at that value.
    for (int i = 0; i < n && unchanged; ++i)
        unchanged = cutoffValues[i] == from.cutoff;

    if (unchanged)
    {
        std::fill (out, out + n, coefficients);
        return;
    }

    // The cached k and inputGain also depend on resonance and gain, but the cache is keyed by
    // cutoff alone; -1 lies outside the tables' range and forces a new look-up. This test must
    // precede the updates of from below.
    if (resonanceValue != from.resonance || qCompensationGain != from.qCompensationGain)
        calibrated.cutoffIndex = -1.0f;

    from.cutoff = cutoffValues[n - 1];
    from.resonance = resonanceValue;
    from.qCompensationGain = qCompensationGain;

    const auto& calibration = Rev3Calibration::get();
    const auto* indices = cutoffIndices.data();
    auto cache = calibrated;
    const auto highPass = coefficients.highPass;
    const auto inverseRate = inverseOversampledRate;
    const auto gainFactor = qCompensationGain * rev3InputGainScale;

    // What depends on the whole-hertz cutoff only, looked up again when it changes.
    for (int i = 0; i < n; ++i)
    {
        if (indices[i] != cache.cutoffIndex)
        {
            cache.cutoffIndex = indices[i];
            // For example, at 583 Hz with a resonanceValue of 0.82, q = 0.924 * 0.82 = 0.758,
            // which gives k = 3.79 and compensation = 1 / (1 - 0.159 * 0.758) = 1.137.
            const auto q = calibration.resonanceScale.processSample (indices[i]) * resonanceValue;
            cache.k = rev3MaximumK * juce::jlimit (0.0f, 1.0f, q);
            const auto compensation = 1.0f / (1.0f - calibration.compensation.processSample (indices[i]) * q);
            const auto drive = calibration.drive.processSample (indices[i]);
            cache.asymmetry = calibration.asymmetry.processSample (indices[i]);
            cache.inputGain = gainFactor * compensation * drive;
            cache.inverseDrive = 1.0f / drive;
        }

        auto& c = out[i];
        c.k = cache.k;
        c.inputGain = cache.inputGain;
        c.inverseDrive = cache.inverseDrive;
        c.asymmetry = cache.asymmetry;
        c.highPass = highPass;
    }
    calibrated = cache;

    // The stage coefficients follow the exact cutoff: straight-line arithmetic over the run.
    std::array<float*, 4> gs;
    // Each stage has its own cutoff ratio: at 1000 Hz the four are tuned to 1000, 980, 1020 and
    // 1010 Hz. The limit applies after the ratio and caps t at tan (pi / 8) = 0.414, so g stays at
    // or below about 0.293.
    for (size_t s = 0; s < gs.size(); ++s)
    {
        gs[s] = scratch[s].data();
        const auto ratio = rev3StageCutoffRatios[s];
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            using F = Float4;
            const auto t = fastTan (F::fill (juce::MathConstants<float>::pi)
                                    * min (F::fill (rev3MaximumCutoffFraction), F::load (cutoffValues + i) * F::fill (ratio) * F::fill (inverseRate)));
            (t / (F::fill (1.0f) + t)).store (gs[s] + i);
        }
        // Finishes what the groups of four leave over, with the same formula: for n = 10, samples
        // 8 and 9.
        for (; i < n; ++i)
        {
            const auto t = fastTan (juce::MathConstants<float>::pi * std::min (rev3MaximumCutoffFraction, cutoffValues[i] * ratio * inverseRate));
            gs[s][i] = t / (1.0f + t);
        }
    }

    for (int i = 0; i < n; ++i)
    {
        auto& c = out[i];
        c.g1 = gs[0][i];
        c.g2 = gs[1][i];
        c.g3 = gs[2][i];
        c.g4 = gs[3][i];
    }

    // Taken only after every field is filled, because the unchanged path copies this entry to a
    // whole block; it matches the cutoff stored in from.
    coefficients = out[n - 1];
}

float Rev3Filter::processStages (Stages& s, const Coefficients& c, float x) noexcept
{
    // Feedback uses s4 as the previous high-rate sample left it, so no equation has to be solved
    // for the current output.
    const auto u = fastTanh (x * c.inputGain) - fastTanh (s.s4 * c.k);

    // A trapezoidal one-pole low-pass: y is the stage's output and feeds the next stage, while s1
    // keeps y + w for the next sample. From rest with an input of 1 and g1 = 0.25, y is 0.25 and
    // s1 becomes 0.5; the next y is 0.625.
    auto w = (u - s.s1) * c.g1;
    auto y = s.s1 + w;
    s.s1 = y + w;

    w = (y - s.s2) * c.g2;
    y = s.s2 + w;
    s.s2 = y + w;

    w = (y - s.s3) * c.g3;
    y = s.s3 + w;
    s.s3 = y + w;

    w = (y - s.s4) * c.g4;
    y = s.s4 + w;
    s.s4 = y + w;

    // Divides out the drive that inputGain applied, before the output saturation.
    const auto z = s.s4 * c.inverseDrive;
    const auto o = fastTanh (asymmetric (z, c.asymmetry));
    return s.highPass.process (o, c.highPass);
}

void Rev3Filter::process (float* samples, int n, int startSample) noexcept
{
    renderOversampled (
        samples, n, startSample, [this] (int m) { computeCoefficients (m); },
        [this] (const Coefficients& c, float x) { return processStages (stages, c, x); }, stages, batchCoefficients);
}

void Rev3Filter::beginBatch (int n, int startSample) noexcept
{
    // Uses the same coefficient computation as process(), but leaves running the stages to the
    // caller.
    beginOversampledBatch (n, startSample, [this] (int m) { computeCoefficients (m); }, batchCoefficients);
}

void Rev3Filter::finishBatch() noexcept
{
    finishBlock (stages);
}
} // namespace osmira::dsp
