/*
 * Turns a voice's knob, envelope, wheel and poly-mod inputs into one cutoff value per sample for
 * the filter models that derive from this class. prepareBase has to come first, as it sizes the
 * buffers and sets the rates. In each block beginBlock caches what stays constant and
 * fillWheelBuffer adds the wheel's samples. computeCutoff then takes the sample positions in
 * order, because each call advances the envelope and both smoothers. idle takes over that work for
 * a voice without a note.
 */
#include "ReferenceVoiceFilterBase.h"

#include "dsp/Vintage.h"
#include "utils/FastMath.h"

#include <cmath>

namespace osmira::dsp::reference
{
namespace
{
    // Q-compensation table by setting 0 .. 7, with the base and slope of its resonance shape.
    constexpr std::array<float, 8> qCompensationTable { 0.0f, 0.0f, 0.069045f, 0.309307f, 0.511859f, 0.690309f, 0.851641f, 1.0f };
    constexpr float qCompensationBase = 0.28f;
    constexpr float qCompensationSlope = 0.35f;

    constexpr float wheelToFilter = 2.3f;
    // Caps the knob plus its variance, so a voice's tuning error cannot push the base cutoff past
    // this point.
    constexpr float topOfKnob = 120.0f / 127.0f;
    constexpr float modulationLimit = 16.0f; // octaves
} // namespace

VoiceFilterBase::VoiceFilterBase (const Model& modelToUse, AnalogueEnvelope& envelopeToUse, int voiceIndexToUse)
    : model (modelToUse), envelope (envelopeToUse), voiceIndex (voiceIndexToUse)
{
}

void VoiceFilterBase::prepareBase (float newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    oversampler.prepare (maximumBlockSize);
    // Pole of a 5 Hz one-pole at the oversampled rate. It lies very close to 1 (about 0.99982 at 4
    // x 44100 Hz), so the exponential is taken in double.
    highPassCoefficient = static_cast<float> (std::exp (-2.0 * juce::MathConstants<double>::pi * 5.0 / (VoiceOversampler::factor * sampleRate)));
    envelope.prepare (sampleRate);
    envelopeBuffer.assign (static_cast<size_t> (std::max (1, maximumBlockSize)), 0.0f);
    wheelBuffer.assign (envelopeBuffer.size(), 0.0f);
    baseCutoff.value = 0.0f;
    // One millisecond in whole samples: 44100 Hz gives 44, so 1/44. The inner max avoids dividing
    // by zero at rates below 1000 Hz.
    baseCutoff.coefficient = 1.0f / std::max (1.0f, std::floor (0.001f * sampleRate));
}

void VoiceFilterBase::setKeyTracking (int note, float amount) noexcept
{
    // The voice sets it every block, mostly unchanged: the power of two only when something moved.
    if (note == trackingNote && amount == keyTrackingAmount && keyFactorComputed)
        return;

    trackingNote = note;
    keyTrackingAmount = amount;
    // Note 36 is the pivot with factor 1. At amount 1, note 48 gives 2 and note 24 gives 0.5; at
    // amount 0 every note gives 1.
    keyFactor = fastExp2 (static_cast<float> (note - 36) * amount / 12.0f);
    keyFactorComputed = true;
}

void VoiceFilterBase::setEnvelopeAmount (float amount) noexcept
{
    // Voice numbers above 9 share the last tolerance entry.
    envelopeAmount = amount * model.envelopeTolerance[static_cast<size_t> (juce::jlimit (0, 9, voiceIndex))];
}

void VoiceFilterBase::setQCompensation (int setting) noexcept
{
    qCompensationSetting = juce::jlimit (0, static_cast<int> (qCompensationTable.size()) - 1, setting);
}

void VoiceFilterBase::setVintage (Vintage* v)
{
    vintage = v;
    envelope.setVintage (v);
}

void VoiceFilterBase::updateQCompensationGain() noexcept
{
    if (qCompensationSetting < 1)
    {
        qCompensationGain = 1.0f;
        return;
    }

    const auto r = getResonanceForCompensation();
    const auto triangle = r < 0.5f ? 2.0f * r : 2.0f - 2.0f * r;
    // The triangle peaks at resonance 0.5. Setting 7 gives 1.63 there and 1.28 at either end;
    // setting 1 has a table value of 0, so its gain stays 1.
    qCompensationGain = 1.0f + qCompensationTable[static_cast<size_t> (qCompensationSetting)] * (qCompensationBase + qCompensationSlope * triangle);
}

float VoiceFilterBase::computeBaseCutoff() const noexcept
{
    const auto variance = vintage != nullptr ? vintage->getVariance2 (voiceIndex) : 0.0f;
    return model.baseCutoffScale * fastExp2 ((std::min (topOfKnob, variance + cutoffValue) - 1.0f) * model.baseCutoffRange);
}

void VoiceFilterBase::startNote (int note, bool restart) noexcept
{
    envelope.startAttack();
    setKeyTracking (note, keyTrackingAmount);

    if (! restart)
    {
        // Jumps to the target so the note does not glide from an old value. idle leaves the key
        // factor in this value, while computeCutoff applies it after smoothing.
        baseCutoff.value = computeBaseCutoff();
        baseCutoff.coefficient = 1.0f / std::max (1.0f, std::floor (0.001f * sampleRate));
    }
}

void VoiceFilterBase::beginBlock() noexcept
{
    block.envelopeVariance = vintage != nullptr ? std::max (0.0f, vintage->getVariance (Vintage::filterEnvelopeAmount, voiceIndex)) : 0.0f;
    block.polyModLeak = vintage != nullptr ? vintage->getVariance (Vintage::polyModLeak, voiceIndex) : 0.0f;
    block.base = computeBaseCutoff();
    block.wheelOn = wheel != nullptr && wheel->isWheelModulationEnabled (WheelDestination::filter);
    block.maximumCutoff = model.nyquistLimited ? 0.5f * sampleRate : maximumTableFrequency;
}

void VoiceFilterBase::fillWheelBuffer (int startSample, int n) noexcept
{
    // When the range does not fit the buffer, wheelOn is cleared, which keeps computeCutoff from
    // reading stale samples until beginBlock sets it again.
    if (block.wheelOn && startSample >= 0 && startSample + n <= static_cast<int> (wheelBuffer.size()))
        wheel->fillWheelModulation (WheelDestination::filter, WheelDestination::filter, startSample, n,
                                    wheelBuffer.data() + startSample, nullptr);
    else
        block.wheelOn = false;
}

void VoiceFilterBase::computeCutoff (int p) noexcept
{
    const auto env = envelope.next();
    envelopeBuffer[static_cast<size_t> (p)] = env;

    const auto envelopeTerm = (block.envelopeVariance + envelopeAmount) * env;

    auto polyModTerm = 0.0f;
    if (polyMod != nullptr)
    {
        const auto f = polyMod->toFilter ? 1.0f : 0.0f;
        const auto a = polyMod->envelopeBuffer != nullptr ? polyMod->envelopeBuffer[p] : 0.0f;
        const auto b = polyMod->oscillator2Buffer != nullptr ? polyMod->oscillator2Buffer[p] : 0.0f;
        // The leak lets some envelope through even with the filter destination off, but oscillator
        // 2 needs the switch. The floor at zero keeps a negative leak from inverting the envelope.
        polyModTerm = std::max (0.0f, block.polyModLeak + f) * polyMod->envelopeAmount * a * PolyModBus::envelopeToFilter
                    + f * polyMod->oscillator2Amount * b * PolyModBus::oscillator2ToFilter;
    }

    const auto wheelTerm = block.wheelOn ? wheelBuffer[static_cast<size_t> (p)] * wheelToFilter : 0.0f;

    const auto x = juce::jlimit (-modulationLimit, modulationLimit, (wheelTerm + envelopeTerm + polyModTerm) * model.modulationScale);
    // Smooths in octaves, before the exponential: a step of 1 gives 0.1, 0.19, 0.271 from rest.
    modulationState = 0.9f * modulationState + 0.1f * x;

    const auto smoothedBase = halvane::onePoleStep (baseCutoff, block.base);
    // The minimum applies before modulation and the maximum after it, so downward modulation can
    // still go below the minimum.
    cutoff = std::min (block.maximumCutoff, std::max (model.minimumCutoff, smoothedBase * keyFactor) * fastExp2 (modulationState));
    cutoffIndex = std::floor (juce::jlimit (1.0f, maximumTableFrequency, cutoff));
}

void VoiceFilterBase::idle (int numSamples) noexcept
{
    // Clears once per idle stretch; at or above the threshold the stages keep their state.
    if (! cleared && getResonanceForCompensation() < model.idleResonanceThreshold)
    {
        clearStages();
        oversampler.reset();
        cleared = true;
    }

    const auto target = computeBaseCutoff() * keyFactor;

    for (int i = 0; i < numSamples; ++i)
    {
        envelope.next();
        const auto before = baseCutoff.value;
        halvane::onePoleStep (baseCutoff, target);

        // An idle envelope stays at 0 and a settled smoother stays put: the remaining steps would
        // change nothing, so a voice without a note costs almost nothing here.
        if (envelope.isIdle() && baseCutoff.value == before)
            break;
    }

    cutoff = baseCutoff.value;
    cutoffIndex = std::floor (juce::jlimit (1.0f, maximumTableFrequency, cutoff));
}

void VoiceFilterBase::reset() noexcept
{
    clearStages();
    oversampler.reset();
    cleared = true;
}
} // namespace osmira::dsp::reference
