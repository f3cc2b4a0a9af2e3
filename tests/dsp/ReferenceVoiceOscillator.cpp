/*
 * Renders one voice oscillator sample by sample, as the plain yardstick for a block-based one.
 * Process gathers the poly-mod, wheel, vintage and pitch inputs for a sub-block, then each sample
 * updates the frequency if it is modulated, renders freely or from the sync source's recorded
 * phase, and writes an audio and a modulation output. Sawtooth, pulse and triangle all derive from
 * band-limited ramps. Where one oscillator reads another's buffers, the source must already have
 * processed the same sample range.
 */
#include "ReferenceVoiceOscillator.h"

#include "HV_Shared_Lib/dsp/RandomSource.h"
#include "HV_Shared_Lib/dsp/Wavetables.h"
#include "dsp/Vintage.h"
#include "utils/FastMath.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>
#include <cstdint>

namespace osmira::test
{
using namespace osmira::dsp;

namespace
{
    struct Tolerance
    {
        float oscillator1Detune, oscillator2Detune; // semitones
        float pulseWidthMinimum, pulseWidthMaximum;
    };

    // Per-voice tolerances of the modelled instrument's ten voice cards.
    constexpr std::array<Tolerance, 10> tolerances { {
        { 0.034f, -0.038f, 0.0007f, 0.991f },
        { -0.027f, 0.044f, 0.0011f, 0.993f },
        { -0.041f, -0.025f, 0.0009f, 0.989f },
        { 0.048f, -0.049f, 0.0013f, 0.995f },
        { -0.023f, 0.033f, 0.001f, 0.987f },
        { 0.039f, -0.042f, 0.0009f, 0.99f },
        { -0.05f, 0.036f, 0.0014f, 0.992f },
        { 0.031f, -0.021f, 0.0012f, 0.988f },
        { -0.046f, 0.047f, 0.0005f, 0.996f },
        { 0.029f, -0.03f, 0.0008f, 0.994f },
    } };

    constexpr float rollOffTableScale = 5.6986957f; // 65535 / 11500 Hz
    constexpr float triangleScale = -3.758374f;
    // A control at 120/127 (about 0.945) already reaches 1 after scaling, and clamp01 holds the
    // rest there.
    constexpr float controlScale = 127.0f / 120.0f; // the top 7/127 of a control's travel saturates

    float clamp01 (float x) noexcept { return juce::jlimit (0.0f, 1.0f, x); }

    const Tolerance& toleranceFor (int voiceIndex) noexcept
    {
        // Voice indices outside 0 to 9 use the nearest end of the table.
        return tolerances[static_cast<size_t> (juce::jlimit (0, 9, voiceIndex))];
    }

    /** The one roll-off table every oscillator reads: 1 - sin(pi/2 x i / 65536). */
    const float* getRollOffTable()
    {
        // Built once on the first call and shared from then on, so the returned pointer stays
        // valid while the program runs.
        static const std::vector<float> table = []
        {
            const auto* quarterSine = halvane::Wavetables::getShared().getQuarterSine();
            std::vector<float> t (halvane::Wavetables::tableSize);
            for (size_t i = 0; i < t.size(); ++i)
                t[i] = 1.0f - quarterSine[i];
            return t;
        }();
        return table.data();
    }

    // Correction subtracted from a ramp running from -1 to 1, with t the phase and d the
    // increment. It is -1 at t = 0 and 1 at t = 1, which pulls both sides of the jump to 0. With d
    // = 0.1 and t = 0.05 it gives -0.25, so the ramp reads -0.65 instead of -0.9. With d = 0
    // neither branch is taken for t in 0 to 1, so nothing divides by zero.
    float polyBlep (float t, float d) noexcept
    {
        if (t < d)
        {
            const auto x = t / d;
            return 2.0f * x - x * x - 1.0f;
        }
        if (t > 1.0f - d)
        {
            const auto x = (t - 1.0f) / d;
            return x * x + 2.0f * x + 1.0f;
        }
        return 0.0f;
    }

    /** Wraps u > 1 into (0, 1] as repeated subtraction of 1 would, in constant time (ratios between
        synced oscillators can reach millions, where a subtraction loop would stall the audio thread). */
    double wrapAboveOne (double u) noexcept
    {
        if (u <= 1.0)
            return u;
        const auto f = u - std::floor (u);
        // Whole numbers land on 1, not 0: 3.0 gives 1.0, while 2.25 gives 0.25.
        return f == 0.0 ? 1.0 : f;
    }

    /** Wraps q < 0 into [0, 1) as repeated addition of 1 would. */
    double wrapBelowZero (double q) noexcept
    {
        if (q >= 0.0)
            return q;
        const auto f = q - std::floor (q);
        // A tiny negative q rounds to exactly 1 once its floor of -1 is subtracted, and that would
        // break the half-open range.
        return f >= 1.0 ? 0.0 : f;
    }

    /** PolyBLEP of a slave restarted by its master: the restart step has height f, the fraction of the
        last, shortened cycle. */
    float syncBlep (float t, std::int64_t k, double r, float d) noexcept
    {
        // Here r is the number of slave cycles per master cycle and k the index of the current
        // one. With r = 2.5 there are n = 2 full cycles and a last one of length f = 0.5.
        const auto n = static_cast<std::int64_t> (r);
        const auto f = static_cast<float> (r - static_cast<double> (n));
        // The phase at which the current cycle ends: 1 for a full cycle, f for the cut-off one.
        // When r is below 1 the only cycle is itself cut off.
        auto e = (n >= 1 && k != n) ? 1.0f : f;

        if (t < d)
        {
            const auto x = t / d;
            const auto b = 2.0f * x - x * x - 1.0f;
            // Cycle 0 begins at the master's restart, where the jump comes from the shortened
            // cycle and has height f. Later cycles begin with a full-height jump.
            return k != 0 ? b : b * f;
        }

        // Keeps the window before the end from starting below phase 0 when the last cycle is
        // shorter than one increment.
        if (e - d < 0.0f)
            e = d;

        if (t > e - d)
        {
            const auto x = (t - e) / d;
            return (x * x + 2.0f * x + 1.0f) * e;
        }
        return 0.0f;
    }
} // namespace

// The modulation settings gathered once per process call. The sample pointers are indexed by
// absolute position in the buffer, not relative to the sub-block. The envelope may be null even
// with poly-mod active, but oscillator2 is set whenever a poly-mod flag is.
struct ReferenceVoiceOscillator::BlockInputs
{
    const float* envelope = nullptr;
    const float* oscillator2 = nullptr;
    float envelopeToFrequency = 0.0f, oscillator2ToFrequency = 0.0f;
    float envelopeToPulseWidth = 0.0f, oscillator2ToPulseWidth = 0.0f;
    bool polyModFrequency = false, polyModPulseWidth = false;
    bool wheelFrequency = false, wheelPulseWidth = false;
    WheelDestination frequencyDestination = WheelDestination::oscillator1Frequency;
    WheelDestination pulseWidthDestination = WheelDestination::oscillator1PulseWidth;
    const float* wheelFrequencyValues = nullptr; // the sub-block's wheel modulation, by sample position
    const float* wheelPulseWidthValues = nullptr;
    float exponent = 0.0f; // octaves relative to the reference, before per-sample modulation
};

ReferenceVoiceOscillator::ReferenceVoiceOscillator (int oscillatorIndexToUse, int voiceIndexToUse)
    : oscillatorIndex (oscillatorIndexToUse),
      voiceIndex (voiceIndexToUse),
      pulseWidthMinimum (toleranceFor (voiceIndexToUse).pulseWidthMinimum),
      pulseWidthMaximum (toleranceFor (voiceIndexToUse).pulseWidthMaximum),
      detune (oscillatorIndexToUse == 0 ? toleranceFor (voiceIndexToUse).oscillator1Detune
                                        : toleranceFor (voiceIndexToUse).oscillator2Detune)
{
    getRollOffTable(); // builds the shared tables outside the audio thread
}

// Sizes the buffers and restarts the oscillator. Seed the random source before this call, because
// the start phase is drawn here, and fetch buffer pointers after it, because assign can move the
// storage.
void ReferenceVoiceOscillator::prepare (float newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    inverseSampleRate = 1.0f / newSampleRate;

    sawtooth = secondSawtooth = triangle = pulse = 0.0f;
    phase = phaseSource.nextFloat();

    const auto size = static_cast<size_t> (std::max (1, maximumBlockSize));
    output.assign (size, 0.0f);
    modulationOutput.assign (size, 0.0f);
    phaseRecord.assign (size, PhaseRecord {});
    wheelFrequencyValues.assign (size, 0.0f);
    wheelPulseWidthValues.assign (size, 0.0f);
}

void ReferenceVoiceOscillator::setPitch (float note) noexcept
{
    const auto fromMiddle = note / 127.0f - 0.5f;
    // Stretches the tuning towards both ends: notes 0 and 127 each rise by half a semitone, while
    // the middle at 63.5 is unchanged.
    pitch = note + 2.0f * fromMiddle * fromMiddle;
}

void ReferenceVoiceOscillator::setPulseWidth (float v) noexcept
{
    pulseWidth = pulseWidthMinimum + (pulseWidthMaximum - pulseWidthMinimum) * clamp01 (v * controlScale);
}

float ReferenceVoiceOscillator::getRollOff (float frequencyHz) noexcept
{
    const auto index = juce::jlimit (0, halvane::Wavetables::tableSize - 1, static_cast<int> (frequencyHz * rollOffTableScale));
    return getRollOffTable()[index];
}

float ReferenceVoiceOscillator::computeBaseSemitones() const noexcept
{
    const auto low = lowFrequency ? -79.0f : 12.0f;

    if (keyboardTracking)
    {
        // Normal mode: a four-octave knob centred on the played note at 0.5.
        const auto offset = lowFrequency ? 1.0f : 0.0f;
        // At a knob value of 0.5 the normal mode gives 12 - 36 + pitch + 24, which is the pitch
        // itself; 0 and 1 lie 24 semitones either side. Low-frequency mode gives pitch - 90 at the
        // same setting.
        return low - 36.0f + pitch + std::min (96.0f, 96.0f * frequencyValue) * 0.5f + offset;
    }

    // Untracked: 107 semitone steps; in low-frequency mode the lowest 48 are squeezed into 16.
    const auto k = static_cast<int> (std::nearbyint (107.0f * frequencyValue));
    // Integer division makes the squeezed steps: k = 0 gives -47 and k = 47 gives -31. The formula
    // below takes over at k = 48 with -30, so the scale joins without a gap.
    if (lowFrequency && k < 48)
        return -79.0f + static_cast<float> (k * 3617 / 10000 + 32);

    return low + static_cast<float> (k) + 1.0f;
}

float ReferenceVoiceOscillator::computeEffectivePulseWidth (const BlockInputs& in, int i) noexcept
{
    // The ramps for the pulse are computed even with the square off, so they still need a defined
    // width.
    if (! squareOn)
        return 0.5f;

    // Poly-mod narrows the pulse for positive input and the wheel widens it. The clamp comes last,
    // so opposing modulations can cancel before being limited.
    auto w = pulseWidth;
    if (in.polyModPulseWidth)
        w -= in.oscillator2[i] * in.oscillator2ToPulseWidth + (in.envelope != nullptr ? in.envelope[i] * in.envelopeToPulseWidth : 0.0f);
    if (in.wheelPulseWidth)
        w += in.wheelPulseWidthValues[i] * 1.5f;

    return clamp01 (w);
}

// Renders samples start to start + n - 1 in place. State carries over between calls, so sub-blocks
// must follow each other in playing order.
void ReferenceVoiceOscillator::process (int start, int n) noexcept
{
    jassert (start >= 0 && start + n <= getCapacity());
    // Where the assertion is compiled out, a range running past the buffers is shortened instead
    // of written.
    n = std::min (n, getCapacity() - start);
    if (n <= 0)
        return;

    BlockInputs in;
    in.frequencyDestination = oscillatorIndex == 0 ? WheelDestination::oscillator1Frequency : WheelDestination::oscillator2Frequency;
    in.pulseWidthDestination = oscillatorIndex == 0 ? WheelDestination::oscillator1PulseWidth : WheelDestination::oscillator2PulseWidth;

    // Without an oscillator 2 buffer the poly-mod flags stay false, so the loop never reads the
    // null pointer.
    if (polyMod != nullptr && polyMod->oscillator2Buffer != nullptr)
    {
        in.envelope = polyMod->envelopeBuffer;
        in.oscillator2 = polyMod->oscillator2Buffer;
        in.polyModFrequency = polyMod->toFrequency1;
        in.polyModPulseWidth = polyMod->toPulseWidth1;
        in.envelopeToFrequency = polyMod->envelopeAmount * PolyModBus::envelopeToFrequency;
        in.oscillator2ToFrequency = polyMod->oscillator2Amount * PolyModBus::oscillator2ToFrequency;
        in.envelopeToPulseWidth = polyMod->envelopeAmount * PolyModBus::envelopeToPulseWidth;
        in.oscillator2ToPulseWidth = polyMod->oscillator2Amount * PolyModBus::oscillator2ToPulseWidth;
    }

    if (wheel != nullptr)
    {
        // Asked for in the order the samples below read them: frequency, then (square on) pulse width.
        in.wheelFrequency = wheel->isWheelModulationEnabled (in.frequencyDestination);
        in.wheelPulseWidth = squareOn && wheel->isWheelModulationEnabled (in.pulseWidthDestination);
        // A null output tells the wheel which values are not wanted. The others are written from
        // start onwards, which is why the base pointers stored below can be indexed by i.
        if (in.wheelFrequency || in.wheelPulseWidth)
            wheel->fillWheelModulation (in.frequencyDestination, in.pulseWidthDestination, start, n,
                                        in.wheelFrequency ? wheelFrequencyValues.data() + start : nullptr,
                                        in.wheelPulseWidth ? wheelPulseWidthValues.data() + start : nullptr);
        in.wheelFrequencyValues = wheelFrequencyValues.data();
        in.wheelPulseWidthValues = wheelPulseWidthValues.data();
    }

    const auto variance = vintage != nullptr
                            ? vintage->getVariance (oscillatorIndex == 0 ? Vintage::oscillator1Pitch : Vintage::oscillator2Pitch, voiceIndex)
                            : 0.0f;
    // Octaves from note 69, where the reference frequency applies: a sum of 81 semitones gives 1
    // and doubles it, 57 gives -1 and halves it.
    in.exponent = (computeBaseSemitones() + fine + bend + variance + detune - 69.0f) / 12.0f;

    const bool modulatedPerSample = in.polyModFrequency || in.wheelFrequency;
    const bool synced = sync && syncSource != nullptr;
    const auto* rollOff = getRollOffTable();

    // Frequency comes first because increment and level follow from it. The level falls as
    // frequency rises and is close to 0 from 11500 Hz up, where the index reaches the end of the
    // table.
    const auto updateFrequency = [&] (float modulation) noexcept
    {
        frequency = std::min (maximumFrequency, referenceFrequency * fastExp2 (in.exponent + modulation));
        increment = frequency * inverseSampleRate;
        level = rollOff[std::min (halvane::Wavetables::tableSize - 1, static_cast<int> (frequency * rollOffTableScale))];
    };

    // Without per-sample modulation one update serves the whole sub-block.
    if (! modulatedPerSample)
        updateFrequency (0.0f);

    for (int i = start; i < start + n; ++i)
    {
        if (modulatedPerSample)
        {
            auto m = 0.0f;
            // Only oscillator 2's share is limited, to 1.25 octaves either way; the envelope and
            // wheel shares add to it unclamped.
            if (in.polyModFrequency)
                m = (in.envelope != nullptr ? in.envelope[i] * in.envelopeToFrequency : 0.0f)
                  + juce::jlimit (-1.25f, 1.25f, in.oscillator2[i] * in.oscillator2ToFrequency);
            if (in.wheelFrequency)
                m += in.wheelFrequencyValues[i] * 1.333f;
            updateFrequency (m);
        }

        if (synced)
            renderSyncedSample (in, i);
        else
            renderFreeSample (in, i);

        writeOutputs (i);
    }
}

void ReferenceVoiceOscillator::renderFreeSample (const BlockInputs& in, int i) noexcept
{
    const auto t = phase;
    const auto d = increment;
    sawtooth = 2.0f * t - 1.0f - polyBlep (t, d);

    effectivePulseWidth = computeEffectivePulseWidth (in, i);
    auto t2 = t - effectivePulseWidth;
    if (t2 < 0.0f)
        t2 += 1.0f;
    secondSawtooth = 2.0f * t2 - 1.0f - polyBlep (t2, d);
    // The difference of two ramps offset by the width w is a pulse at 2w or 2w - 2, which averages
    // to zero. With w = 0.25 it is 0.5 for three quarters of the cycle and -1.5 for the rest.
    pulse = sawtooth - secondSawtooth;

    if (triangleOn)
    {
        auto t3 = t + 0.5f;
        if (t3 > 1.0f)
            t3 -= 1.0f;
        const auto s3 = 2.0f * t3 - 1.0f - polyBlep (t3, d);
        // Integrates a half-width square with a leak. Scaling the input by d keeps the triangle's
        // size roughly independent of pitch, and the leak lets old offsets die away.
        triangle = (sawtooth - s3) * d + (1.0f - d) * triangleState;
        triangleState = triangle;
    }

    // Stored before the phase advances, so a synced oscillator reading index i sees the phase this
    // sample was rendered with.
    phaseRecord[static_cast<size_t> (i)] = { t, frequency };

    phase += increment;
    if (phase > 1.0f)
        phase = static_cast<float> (wrapAboveOne (phase));
}

void ReferenceVoiceOscillator::renderSyncedSample (const BlockInputs& in, int i) noexcept
{
    const auto& master = syncSource[i];
    // The floor avoids a division by zero for a stopped master, and the cap on r below keeps the
    // cycle counts within 64-bit integers.
    const auto masterFrequency = std::max (master.frequency, 1.0e-6f);
    const auto phi = static_cast<double> (master.phase);
    // The slave's phase is a function of the master's: every master wrap restarts the slave.
    const auto r = std::min (1.0e9, static_cast<double> (frequency) / masterFrequency);
    const auto d = increment;

    // With phi = 0.6 and r = 2.5, u is 1.5: one slave cycle is done and the second is at phase
    // 0.5. Storing it in phase lets free rendering continue from there when sync is switched off.
    const auto u = phi * r;
    phase = static_cast<float> (wrapAboveOne (u));
    sawtooth = 2.0f * phase - 1.0f - syncBlep (phase, static_cast<std::int64_t> (u), r, d);

    effectivePulseWidth = computeEffectivePulseWidth (in, i);
    // The width is in slave cycles, so dividing by r turns it into master phase. With phi = 0.1, w
    // = 0.5 and r = 2.5, q wraps from -0.1 to 0.9, and the delayed ramp is read near the end of
    // the previous master cycle.
    const auto q = wrapBelowZero (phi - effectivePulseWidth / r);
    const auto u2 = q * r;
    const auto t2 = static_cast<float> (wrapAboveOne (u2));
    secondSawtooth = 2.0f * t2 - 1.0f - syncBlep (t2, static_cast<std::int64_t> (u2), r, d);
    pulse = sawtooth - secondSawtooth;

    if (triangleOn)
    {
        // Half a slave cycle ahead, wrapped at the master's period: phi = 0.9 with r = 2.5 gives
        // 1.1, then 0.1, so u3 is 0.25.
        const auto q3 = wrapAboveOne (0.5 / r + phi);
        const auto u3 = q3 * r;
        const auto t3 = static_cast<float> (wrapAboveOne (u3));
        const auto s3 = 2.0f * t3 - 1.0f - syncBlep (t3, static_cast<std::int64_t> (u3), r, d);
        triangle = (sawtooth - s3) * d + (1.0f - d) * triangleState;
        triangleState = triangle;
    }
}

void ReferenceVoiceOscillator::writeOutputs (int i) noexcept
{
    const auto index = static_cast<size_t> (i);
    const auto sq = squareOn ? 1.0f : 0.0f;
    const auto saw = sawtoothOn ? 1.0f : 0.0f;
    const auto tri = triangleOn ? 1.0f : 0.0f;

    // The roll-off level applies to the audible output alone; the modulation output below stays at
    // full strength.
    output[index] = (sq * pulse + saw * sawtooth + tri * triangle * triangleScale) * level;

    // Sawtooth and pulse enter the modulation signal as 0 .. 2 signals, the triangle bipolar.
    const auto pulseModulation = squareOn ? 1.0f - (pulse - (2.0f * effectivePulseWidth - 1.0f)) : 0.0f;
    modulationOutput[index] = (sawtooth + 1.0f) * saw + pulseModulation + triangle * triangleScale * tri;
}
} // namespace osmira::test
