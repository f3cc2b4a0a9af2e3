/*
 * Turns a voice's knob, key, envelope, poly-mod, wheel and Vintage inputs into one cutoff per
 * input sample for the filter models built on it. prepareBase sizes the buffers and must run
 * before any rendering. For a rendered block, beginBlock and fillWheelBuffer fix the per-block
 * inputs; computeCutoffs then steps the envelope, smooths the summed modulation, glides the base
 * cutoff and passes both to computeCutoffsFromModulation. When a model is not filtering, idle
 * advances the same envelope and base smoother, so their state carries over between the two paths.
 */
#include "VoiceFilterBase.h"

#include "dsp/Vintage.h"
#include "utils/FastMath.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define OSMIRA_CUTOFF_SSE 1
#else
 #define OSMIRA_CUTOFF_SSE 1
#endif

namespace osmira::dsp
{
namespace
{
    // Q-compensation table by setting 0 .. 7, with the base and slope of its resonance shape.
    constexpr std::array<float, 8> qCompensationTable { 0.0f, 0.0f, 0.069045f, 0.309307f, 0.511859f, 0.690309f, 0.851641f, 1.0f };
    constexpr float qCompensationBase = 0.28f;
    constexpr float qCompensationSlope = 0.35f;

    constexpr float wheelToFilter = 2.3f;
    constexpr float topOfKnob = 120.0f / 127.0f;
    // The smoother averages values already inside this limit, starting from 0, so its output also
    // stays well within the +-30 octaves the vector code needs.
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
    // The pole of a 5 Hz high-pass running at the oversampled rate: about 0.99982 for 4 x 44100
    // Hz.
    highPassCoefficient = static_cast<float> (std::exp (-2.0 * juce::MathConstants<double>::pi * 5.0 / (VoiceOversampler::factor * sampleRate)));
    envelope.prepare (sampleRate);
    // At least one element even for a block size of 0. The other buffers copy this size, and
    // computeCutoffs clamps its run to it.
    envelopeBuffer.assign (static_cast<size_t> (std::max (1, maximumBlockSize)), 0.0f);
    wheelBuffer.assign (envelopeBuffer.size(), 0.0f);
    for (auto* buffer : { &cutoffs, &cutoffIndices, &modulation, &smoothedBases, &zeros })
        buffer->assign (envelopeBuffer.size(), 0.0f);
    baseCutoff.value = 0.0f;
    // A glide of roughly 1 ms: 44100 Hz gives 1 / 44. The inner maximum prevents a division by
    // zero at rates below 1 kHz.
    baseCutoff.coefficient = 1.0f / std::max (1.0f, std::floor (0.001f * sampleRate));
}

void VoiceFilterBase::setKeyTracking (int note, float amount) noexcept
{
    // The voice sets it every block, mostly unchanged: the power of two only when something moved.
    if (note == trackingNote && amount == keyTrackingAmount && keyFactorComputed)
        return;

    trackingNote = note;
    keyTrackingAmount = amount;
    // Note 36 is neutral. Note 60 with amount 1 gives 2^(24 / 12) = 4, two octaves up; amount 0.5
    // gives 2.
    keyFactor = fastExp2 (static_cast<float> (note - 36) * amount / 12.0f);
    keyFactorComputed = true;
}

void VoiceFilterBase::setEnvelopeAmount (float amount) noexcept
{
    // The stored value already includes the tolerance, so it is not the raw control value.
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
    // A triangle over the resonance: 0 at r = 0 and r = 1, with its peak of 1 at r = 0.5.
    const auto triangle = r < 0.5f ? 2.0f * r : 2.0f - 2.0f * r;
    // Setting 7 gives 1 + 1.0 x (0.28 + 0.35) = 1.63 at r = 0.5 and 1.28 at either end. Setting 1
    // has a table value of 0, so its gain stays 1.
    qCompensationGain = 1.0f + qCompensationTable[static_cast<size_t> (qCompensationSetting)] * (qCompensationBase + qCompensationSlope * triangle);
}

float VoiceFilterBase::computeBaseCutoff() const noexcept
{
    const auto variance = vintage != nullptr ? vintage->getVariance2 (voiceIndex) : 0.0f;
    // The variance is added before the cap, so it cannot push past the top of the knob. The capped
    // exponent is -7 / 127 of the range: with 10 octaves, about 0.55 octave below baseCutoffScale.
    return model.baseCutoffScale * fastExp2 ((std::min (topOfKnob, variance + cutoffValue) - 1.0f) * model.baseCutoffRange);
}

void VoiceFilterBase::startNote (int note, bool restart) noexcept
{
    envelope.startAttack();
    setKeyTracking (note, keyTrackingAmount);

    if (! restart)
    {
        // Uses the knob value held now, so setCutoff has to come before startNote for the jump to
        // land on the new setting.
        baseCutoff.value = computeBaseCutoff();
        baseCutoff.coefficient = 1.0f / std::max (1.0f, std::floor (0.001f * sampleRate));
    }
}

void VoiceFilterBase::beginBlock() noexcept
{
    // A negative variance becomes 0, so it can only add to the envelope amount. The leak below
    // keeps its sign, because it is clamped later, after the routing switch is added.
    block.envelopeVariance = vintage != nullptr ? std::max (0.0f, vintage->getVariance (Vintage::filterEnvelopeAmount, voiceIndex)) : 0.0f;
    block.polyModLeak = vintage != nullptr ? vintage->getVariance (Vintage::polyModLeak, voiceIndex) : 0.0f;
    block.base = computeBaseCutoff();
    block.wheelOn = wheel != nullptr && wheel->isWheelModulationEnabled (WheelDestination::filter);
    block.maximumCutoff = model.nyquistLimited ? 0.5f * sampleRate : maximumTableFrequency;
}

void VoiceFilterBase::fillWheelBuffer (int startSample, int n) noexcept
{
    // A run that does not fit the prepared buffer turns the wheel off for this block, and
    // computeCutoffs then reads zeros instead of stale values.
    if (block.wheelOn && startSample >= 0 && startSample + n <= static_cast<int> (wheelBuffer.size()))
        wheel->fillWheelModulation (WheelDestination::filter, WheelDestination::filter, startSample, n,
                                    wheelBuffer.data() + startSample, nullptr);
    else
        block.wheelOn = false;
}

void VoiceFilterBase::computeCutoffs (int startSample, int n) noexcept
{
    n = std::min ({ n, static_cast<int> (cutoffs.size()), static_cast<int> (envelopeBuffer.size()) - startSample });
    if (n <= 0)
        return;

    // The envelope is stored by block position, for readers of getEnvelopeBuffer; modulation,
    // bases and cutoffs are indexed from the start of the run.
    auto* env = envelopeBuffer.data() + startSample;
    for (int i = 0; i < n; ++i)
        env[i] = envelope.next();

    // The summed modulation in octaves, clamped. An absent source reads zeros, which adds exactly
    // what the constant 0 did.
    auto* x = modulation.data();
    const auto* wheelValues = block.wheelOn ? wheelBuffer.data() + startSample : zeros.data();
    const auto envelopeScale = block.envelopeVariance + envelopeAmount;
    const auto scale = model.modulationScale;

    if (polyMod != nullptr)
    {
        const auto f = polyMod->toFilter ? 1.0f : 0.0f;
        const auto* a = polyMod->envelopeBuffer != nullptr ? polyMod->envelopeBuffer + startSample : zeros.data();
        const auto* b = polyMod->oscillator2Buffer != nullptr ? polyMod->oscillator2Buffer + startSample : zeros.data();
        // With routing off, f is 0 and oscillator 2 drops out, but a positive leak of 0.02 still
        // lets 2 % of the envelope through. With routing on, a leak of -0.03 gives 0.97.
        const auto envelopeFactor = std::max (0.0f, block.polyModLeak + f) * polyMod->envelopeAmount;
        const auto oscillatorFactor = f * polyMod->oscillator2Amount;

        for (int i = 0; i < n; ++i)
        {
            const auto polyModTerm = envelopeFactor * a[i] * PolyModBus::envelopeToFilter + oscillatorFactor * b[i] * PolyModBus::oscillator2ToFilter;
            x[i] = juce::jlimit (-modulationLimit, modulationLimit, (wheelValues[i] * wheelToFilter + envelopeScale * env[i] + polyModTerm) * scale);
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
            x[i] = juce::jlimit (-modulationLimit, modulationLimit, (wheelValues[i] * wheelToFilter + envelopeScale * env[i] + 0.0f) * scale);
    }

    // The recursive steps, sample by sample: the modulation smoother and the base cutoff's glide
    // (which, once settled on its per-block target, holds for the rest of the run).
    auto state = modulationState;
    for (int i = 0; i < n; ++i)
    {
        // A step from 0 to 1 yields 0.1, 0.19, 0.271 and so on; the state is saved afterwards so
        // that consecutive runs join without a jump.
        state = 0.9f * state + 0.1f * x[i];
        x[i] = state;
    }
    modulationState = state;

    auto* bases = smoothedBases.data();
    auto base = baseCutoff; // a local copy: the array stores cannot alias it
    const auto target = block.base;
    int i = 0;
    // The glide ends at approximate equality, and the value reached is held without snapping to
    // the target.
    for (; i < n && ! halvane::approximatelyEqual (target, base.value); ++i)
        bases[i] = halvane::onePoleStep (base, target);
    for (; i < n; ++i)
        bases[i] = base.value;
    baseCutoff = base;

    computeCutoffsFromModulation (n);

    // The early return above guarantees n >= 1, so the last position exists.
    cutoff = cutoffs[static_cast<size_t> (n - 1)];
    cutoffIndex = cutoffIndices[static_cast<size_t> (n - 1)];
}

void VoiceFilterBase::computeCutoffsFromModulation (int n) noexcept
{
    const auto* x = modulation.data();
    const auto* bases = smoothedBases.data();
    auto* out = cutoffs.data();
    auto* indices = cutoffIndices.data();
    const auto maximum = block.maximumCutoff, minimum = model.minimumCutoff, key = keyFactor;

    const auto one = [&] (int i) noexcept {
        // The minimum applies to the keyed base before modulation, so the result can fall below
        // it: a minimum of 30 Hz and -1 octave give 15 Hz. The maximum is applied last and does
        // bound the result.
        out[i] = std::min (maximum, std::max (minimum, bases[i] * key) * fastExp2 (x[i]));
        // Only the index is held to 1 .. 20000; a cutoff of 24000.5 Hz keeps its value but gets
        // index 20000.
        indices[i] = std::floor (juce::jlimit (1.0f, maximumTableFrequency, out[i]));
    };

    int i = 0;
#if OSMIRA_CUTOFF_SSE
    // Four positions at once. Within +-30 octaves fastExp2's scale is an exact power of two built
    // from the exponent bits; the clamped cutoff is positive, so truncation is the floor. std::min and
    // std::max are (b < a) ? b : a and (a < b) ? b : a: minps and maxps with the operands swapped.
    const auto limit = _mm_set1_ps (30.0f), negativeLimit = _mm_set1_ps (-30.0f);
    const auto maximum4 = _mm_set1_ps (maximum), minimum4 = _mm_set1_ps (minimum), key4 = _mm_set1_ps (key);
    const auto lowest = _mm_set1_ps (1.0f), highest = _mm_set1_ps (maximumTableFrequency);
    const auto fill = [] (float v) { return _mm_set1_ps (v); };

    for (; i + 4 <= n; i += 4)
    {
        const auto m = _mm_loadu_ps (x + i);
        // A NaN fails both comparisons, so its group of four also takes the scalar path.
        if (_mm_movemask_ps (_mm_and_ps (_mm_cmpge_ps (m, negativeLimit), _mm_cmple_ps (m, limit))) != 15)
        {
            for (int j = i; j < i + 4; ++j)
                one (j);
            continue;
        }

        // Truncates toward zero: -1.25 splits into k = -1 and a fraction of -0.25, which is then
        // multiplied by ln 2.
        const auto k = _mm_cvttps_epi32 (m);
        const auto y = _mm_mul_ps (_mm_sub_ps (m, _mm_cvtepi32_ps (k)), fill (0.6931471805599453f));
        // Nested form of the fifth-order series for e^y, evaluated from the innermost term
        // outwards. Its constants must match fastExp2, or results would depend on a sample's
        // position in the run.
        auto e = _mm_add_ps (_mm_mul_ps (y, fill (0.2f)), fill (1.0f));
        e = _mm_add_ps (_mm_mul_ps (e, _mm_mul_ps (y, fill (0.25f))), fill (1.0f));
        e = _mm_add_ps (_mm_mul_ps (e, _mm_mul_ps (y, fill (0.333f))), fill (1.0f));
        e = _mm_add_ps (_mm_mul_ps (e, _mm_mul_ps (y, fill (0.5f))), fill (1.0f));
        e = _mm_add_ps (_mm_mul_ps (e, y), fill (1.0f));
        // Adding the exponent bias of 127 and shifting into the exponent field makes 2^k: k = 3
        // gives 130 and thus 8.0.
        const auto power = _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (k, _mm_set1_epi32 (127)), 23));
        const auto exp2 = _mm_mul_ps (e, power);

        const auto base = _mm_max_ps (_mm_mul_ps (_mm_loadu_ps (bases + i), key4), minimum4);
        const auto c = _mm_min_ps (_mm_mul_ps (base, exp2), maximum4);
        _mm_storeu_ps (out + i, c);
        const auto clamped = _mm_max_ps (_mm_min_ps (c, highest), lowest);
        _mm_storeu_ps (indices + i, _mm_cvtepi32_ps (_mm_cvttps_epi32 (clamped)));
    }
#endif

    // Handles the up to three positions left after the groups of four.
    for (; i < n; ++i)
        one (i);
}

void VoiceFilterBase::idle (int numSamples) noexcept
{
    // Clearing happens once, until finishBlock drops the flag after a render. If the resonance is
    // too high now, a later call can still clear.
    if (! cleared && getResonanceForCompensation() < model.idleResonanceThreshold)
    {
        clearStages();
        oversampler.reset();
        cleared = true;
    }

    // Envelope, poly-mod and wheel do not move the idle cutoff. The target is fixed for the whole
    // call, which lets the loop below stop early.
    const auto target = computeBaseCutoff() * keyFactor;

    int i = 0;
    for (; i < numSamples; ++i)
    {
        envelope.next();
        const auto before = baseCutoff.value;
        halvane::onePoleStep (baseCutoff, target);

        // A settled smoother stays put on its fixed target: from here on only the envelope moves.
        if (baseCutoff.value == before)
        {
            // This sample's envelope step is already taken; without the increment the next loop
            // would take it twice.
            ++i;
            break;
        }
    }

    // An idle envelope stays at 0: the remaining steps would change nothing, so a voice without a
    // note costs almost nothing here.
    for (; i < numSamples && ! envelope.isIdle(); ++i)
        envelope.next();

    cutoff = baseCutoff.value;
    cutoffIndex = std::floor (juce::jlimit (1.0f, maximumTableFrequency, cutoff));
}

void VoiceFilterBase::reset() noexcept
{
    // Envelope, base glide and modulation smoother keep their state; only the audio path is
    // emptied.
    clearStages();
    oversampler.reset();
    cleared = true;
}
} // namespace osmira::dsp
