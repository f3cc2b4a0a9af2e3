/*
 * Implements a four-stage saturating low-pass with feedback, whose drive, bias, asymmetry and
 * resonance come from calibration tables. computeCoefficients turns cutoff, resonance and the
 * smoothers into a set of coefficients, and processStages applies such a set to one oversampled
 * sample. The block and batch paths share computeCoefficients; process also runs the stages, while
 * beginBatch passes storage for the coefficients and finishBatch closes the block. prepare has to
 * come first, as it sets the rates, the smoothing times and the batch storage.
 */
#include "ReferenceRev12Filter.h"

#include "HV_Shared_Lib/utils/ApproximatelyEqual.h"
#include "parameters/LookupTable.h"
#include "utils/FastMath.h"

#include <cmath>

namespace osmira::dsp::reference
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

    // The curve's end value, not its peak: the table reaches 2.1252 at 0.75, so k / maximumK can
    // slightly exceed 1.
    constexpr float maximumK = 2.1f;
    constexpr float inputGainScale = 0.1664f;
    // The warped angle stays below a quarter turn at any sample rate: cutoff at most 1/8 of the
    // oversampled rate (the base-rate Nyquist frequency), as the Rev 3 model limits it.
    constexpr float maximumCutoffFraction = 0.125f;
} // namespace

Rev12Filter::Rev12Filter (int voiceIndexToUse)
    : VoiceFilterBase (rev12Model, filterEnvelope, voiceIndexToUse), filterEnvelope (voiceIndexToUse)
{
    // Builds the function-local static now, so that the first rendered block does not have to.
    Calibration::get();
}

// Starts without glides: k jumps to its target and drive restarts from 0. At 48 kHz k then takes
// 480 steps to a new target (10 ms) and the drive coefficient is 1/48. The calibrated cache may
// survive, since its values do not depend on the sample rate. highPass is set here because
// computeCoefficients never writes it.
void Rev12Filter::prepare (float newSampleRate, int maximumBlockSize)
{
    prepareBase (newSampleRate, maximumBlockSize);
    batchCoefficients.assign (static_cast<size_t> (std::max (1, maximumBlockSize)), Coefficients {});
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
    // The raw value sets the input and output gains at once, while k glides to its calibrated
    // target.
    resonanceValue = value;
    k.setTargetValue (Calibration::get().resonance.processSample (value));
}

void Rev12Filter::idle (int numSamples) noexcept
{
    VoiceFilterBase::idle (numSamples);
    // Keeps the glide of k running in time while nothing is rendered.
    k.skip (numSamples);
}

void Rev12Filter::computeCoefficients() noexcept
{
    const auto& calibration = Calibration::get();
    auto& c = coefficients;

    // Taken before the early return, so that k advances on each call.
    const auto nextK = k.getNextValue();
    auto& from = computedFrom;
    // Compared with the previous target; if an input has changed, the other conditions below force
    // a new one.
    const bool driveSettled = halvane::approximatelyEqual (drive.value, from.driveTarget);

    // Once the cutoff, resonance and smoothers rest, the coefficients of the last sample still hold.
    if (driveSettled && nextK == from.k && cutoff == from.cutoff && resonanceValue == from.resonance && qCompensationGain == from.qCompensationGain)
        return;

    c.k = nextK;
    const auto kRatio = c.k / maximumK;

    // The calibration by whole hertz and the resonance curve are pure functions of their inputs:
    // while an input stays the same (the cutoff often stays within one hertz for several samples,
    // k rests once its glide ends) the last values still hold.
    auto& cache = calibrated;
    if (cutoffIndex != cache.cutoffIndex)
    {
        cache.cutoffIndex = cutoffIndex;
        cache.drive = calibration.drive.processSample (cutoffIndex);
        cache.bias = calibration.bias.processSample (cutoffIndex);
        cache.asymmetry = calibration.asymmetry.processSample (cutoffIndex);
    }
    if (kRatio != cache.kRatio)
    {
        cache.kRatio = kRatio;
        // The twelfth power keeps the drive reduction to the top of the range: a ratio of 0.5
        // gives about 0.0002, 0.84 about 0.12, and 1 halves the drive.
        cache.kRatioPower = fastPow (kRatio, 12.0f);
    }

    from.driveTarget = (1.0f - 0.5f * cache.kRatioPower) * cache.drive;
    // The floor keeps the inverse finite while drive is at or near 0.
    c.drive = std::max (1.0e-6f, halvane::onePoleStep (drive, from.driveTarget));
    c.inverseDrive = 1.0f / c.drive;
    c.bias = cache.bias;
    c.asymmetry = cache.asymmetry;

    const auto r = resonanceValue;
    // A parabola: 1 at both ends of the resonance range and 0.6 in the middle. The output gain
    // falls in a straight line from 1 to 0.5.
    const auto inputGainBase = 0.4f * (2.0f * r - 1.0f) * (2.0f * r - 1.0f) + 0.6f;
    c.outputGain = 0.5f * (1.0f - r) + 0.5f;

    // At the limit of 0.125 the angle is an eighth of a turn, its tangent 1 and g 0.5, so g stays
    // at or below about one half.
    const auto fraction = std::min (maximumCutoffFraction, cutoff * inverseOversampledRate);
    const auto t = fastTan (juce::MathConstants<float>::twoPi * fraction);
    c.g = t / (1.0f + t);
    // Drive raises the level into the stages and inverseDrive takes it back at the output, so it
    // mainly changes how hard they saturate.
    c.inputGain = inputGainBase * inputGainScale * qCompensationGain * c.drive;
    c.feedbackGain = (std::max (4.0f * c.g, 0.15f) + 1.0f) * std::max (kRatio, 0.1f) + 0.9f;

    from.k = nextK;
    from.cutoff = cutoff;
    from.resonance = resonanceValue;
    from.qCompensationGain = qCompensationGain;
}

float Rev12Filter::processStages (Stages& s, const Coefficients& c, float x) noexcept
{
    // s4 still holds the previous sample's value here, so the feedback runs one oversampled sample
    // late. The stages below must stay in order, as each reads the new value of the one before.
    auto u = fastTanh (x * c.inputGain) - fastTanh (s.s4 * c.k);
    u *= c.feedbackGain;
    s.s1 = fastTanh ((u - s.s1) * c.g + s.s1);
    s.s2 = fastTanh ((s.s1 - s.s2) * c.g + s.s2);
    s.s3 = fastTanh ((s.s2 - s.s3) * c.g + s.s3);
    const auto v = (s.s3 - s.s4) * c.g + s.s4;
    s.s4 = fastTanh (asymmetric (v, c.asymmetry));
    // Subtracting the bias again leaves only a small offset at rest, about -0.006 for a bias of
    // 0.26, ahead of the high-pass.
    const auto o = fastTanh (s.s4 * c.inverseDrive + c.bias) - c.bias;
    return s.highPass.process (o, c.highPass) * c.outputGain;
}

void Rev12Filter::process (float* samples, int n, int startSample) noexcept
{
    renderOversampled (
        samples, n, startSample, [this] { computeCoefficients(); },
        [this] (float x) { return processStages (stages, coefficients, x); },
        stages);
}

void Rev12Filter::beginBatch (int n, int startSample) noexcept
{
    // batchCoefficients was sized in prepare, so n must stay within the maximum block size given
    // there.
    beginOversampledBatch (n, startSample, [this] { computeCoefficients(); }, coefficients, batchCoefficients);
}

void Rev12Filter::finishBatch() noexcept
{
    finishBlock (stages);
}
} // namespace osmira::dsp::reference
