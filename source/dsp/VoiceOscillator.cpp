/*
 * Generates one voice's sawtooth, pulse and triangle, all built from band-limited sawtooths at
 * shifted phases, with optional hard sync to another oscillator. For each sub-block, process
 * collects the modulation sources, turns pitch into frequency, phase increment and roll-off level
 * (per sample only when the frequency is modulated), fills the pulse widths if the square is on,
 * and then jumps to one of 32 compiled variants of render. An unsynced render records its phase
 * and frequency per sample, and a synced oscillator derives its own phase from such a record, so
 * the master has to be rendered first over the same samples. Buffers are indexed by position in
 * the whole block, not from the start of the sub-block.
 */
#include "VoiceOscillator.h"

#include "HV_Shared_Lib/dsp/RandomSource.h"
#include "HV_Shared_Lib/dsp/Wavetables.h"
#include "dsp/Vintage.h"
#include "utils/FastMath.h"
#include "utils/ScalingHelpers.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 // Selects the four-lane loop in fillFrequencies; with 0 the scalar loop there handles the whole
 // range.
 #define OSMIRA_OSCILLATOR_SSE 1
#else
 #define OSMIRA_OSCILLATOR_SSE 0
#endif

namespace osmira::dsp
{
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
    // The triangle's integrator settles at peaks of about 0.245 (tanh 0.25) at low increments, so
    // this factor brings them to about 0.92. The minus sign makes the wave rise in the first half
    // of the cycle, where the integrator falls.
    constexpr float triangleScale = -3.758374f;
    using utils::scaling::controlScale;

    float clamp01 (float x) noexcept { return juce::jlimit (0.0f, 1.0f, x); }

    // Voice indices outside 0 to 9 take the nearest entry, so voice 12 shares the tolerances of
    // voice 9.
    const Tolerance& toleranceFor (int voiceIndex) noexcept
    {
        return tolerances[static_cast<size_t> (juce::jlimit (0, 9, voiceIndex))];
    }

    /** The one roll-off table every oscillator reads: 1 - sin(pi/2 x i / 65536). */
    const float* getRollOffTable()
    {
        // A function-local static is built once, on the first call, even if several threads arrive
        // together; later calls just return the pointer.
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

    // Correction for the sawtooth's jump at the wrap, for phase t and increment d: it climbs from
    // 0 to 1 over the last sample before the wrap and from -1 to 0 over the first one after it.
    // Subtracted from 2t - 1, both sides meet at 0. With t = 0.005 and d = 0.01, x is 0.5 and the
    // result -0.25. When d is 0 and t lies in 0 to 1, neither branch is taken, so nothing is
    // divided by zero.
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

    /** floor(x) for any double, without the library call the x86-64 baseline makes of std::floor
        (the synced oscillator needs up to five per sample). Differs only for -0, which no caller passes. */
    double floorOf (double x) noexcept
    {
        if (! (std::abs (x) < 4503599627370496.0)) // 2^52 and beyond are whole already; so are inf and NaN
            return x;
        // The cast truncates towards zero, which is one too high for negative fractions: -1.25
        // becomes -1, and the next line lowers it to -2. The range test above keeps the value
        // within what int64 can hold.
        const auto t = static_cast<double> (static_cast<std::int64_t> (x));
        return t > x ? t - 1.0 : t;
    }

    /** Wraps u > 1 into (0, 1] as repeated subtraction of 1 would, in constant time (ratios between
        synced oscillators can reach millions, where a subtraction loop would stall the audio thread). */
    double wrapAboveOne (double u) noexcept
    {
        if (u <= 1.0)
            return u;
        const auto f = u - floorOf (u);
        // A whole number must land on 1, not 0, as the subtraction would leave it: 3.0 gives 1.0,
        // while 2.25 gives 0.25.
        return f == 0.0 ? 1.0 : f;
    }

    /** wrapAboveOne (u) for a u whose truncation k = int64 (u) is at hand (below 2^63 it is floor (u)). */
    double wrapAboveOne (double u, std::int64_t k) noexcept
    {
        if (u <= 1.0)
            return u;
        const auto f = u - (u < 9223372036854775808.0 ? static_cast<double> (k) : floorOf (u));
        return f == 0.0 ? 1.0 : f;
    }

    /** Wraps q < 0 into [0, 1) as repeated addition of 1 would. */
    double wrapBelowZero (double q) noexcept
    {
        if (q >= 0.0)
            return q;
        const auto f = q - floorOf (q);
        // For a tiny negative q, adding 1 rounds to exactly 1.0, which lies outside the range, so
        // it becomes 0. An ordinary -0.25 gives 0.75.
        return f >= 1.0 ? 0.0 : f;
    }

    /** PolyBLEP of a slave restarted by its master: the restart step has height f, the fraction of the
        last, shortened cycle (n whole cycles and f fit between two master restarts). */
    float syncBlep (float t, std::int64_t k, std::int64_t n, float f, float d) noexcept
    {
        // e is the phase at which the current slave cycle ends, and also the height of the step
        // there. At a ratio of 2.3, n is 2 and f is 0.3: cycles 0 and 1 run to 1, and cycle 2 is
        // cut off at 0.3 by the master.
        auto e = (n >= 1 && k != n) ? 1.0f : f;

        if (t < d)
        {
            const auto x = t / d;
            const auto b = 2.0f * x - x * x - 1.0f;
            // Cycle 0 begins at the master's restart, so the step into it has only the height f
            // the cut-off cycle reached; later cycles follow a full one and get the full
            // correction.
            return k != 0 ? b : b * f;
        }

        // A last cycle shorter than one increment is treated as one increment long, so that the
        // threshold e - d below does not go negative.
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

// What one process call has gathered from the poly-mod bus, the wheel and the pitch settings. A
// null envelope adds nothing, but oscillator2 is read without a test, so the two polyMod flags may
// be set only when that buffer exists.
struct VoiceOscillator::BlockInputs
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

VoiceOscillator::VoiceOscillator (int oscillatorIndexToUse, int voiceIndexToUse)
    : oscillatorIndex (oscillatorIndexToUse),
      voiceIndex (voiceIndexToUse),
      pulseWidthMinimum (toleranceFor (voiceIndexToUse).pulseWidthMinimum),
      pulseWidthMaximum (toleranceFor (voiceIndexToUse).pulseWidthMaximum),
      detune (oscillatorIndexToUse == 0 ? toleranceFor (voiceIndexToUse).oscillator1Detune
                                        : toleranceFor (voiceIndexToUse).oscillator2Detune)
{
    getRollOffTable(); // builds the shared tables outside the audio thread
}

// Sizes every per-sample buffer here so that process needs no allocation, with room for at least
// one sample even if the block size given is zero or negative.
void VoiceOscillator::prepare (float newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    inverseSampleRate = 1.0f / newSampleRate;

    sawtooth = secondSawtooth = triangle = pulse = 0.0f;
    // The phase starts at a random point, so oscillators prepared together do not have to start in
    // step.
    phase = phaseSource.nextFloat();

    const auto size = static_cast<size_t> (std::max (1, maximumBlockSize));
    output.assign (size, 0.0f);
    modulationOutput.assign (size, 0.0f);
    phaseRecord.assign (size, PhaseRecord {});
    wheelFrequencyValues.assign (size, 0.0f);
    wheelPulseWidthValues.assign (size, 0.0f);
    for (auto* buffer : { &frequencies, &increments, &levels, &pulseWidths })
        buffer->assign (size, 0.0f);
}

// Stretches the tuning by a parabola around the middle of the note range: note 63.5 stays as it
// is, while notes 0 and 127 are both raised by half a semitone.
void VoiceOscillator::setPitch (float note) noexcept
{
    const auto fromMiddle = note / 127.0f - 0.5f;
    pitch = note + 2.0f * fromMiddle * fromMiddle;
}

// The control is scaled and limited to 0 to 1, then spread over this voice's own range: halfway on
// voice 0 gives 0.0007 + 0.9903 x 0.5 = 0.49585.
void VoiceOscillator::setPulseWidth (float v) noexcept
{
    pulseWidth = pulseWidthMinimum + (pulseWidthMaximum - pulseWidthMinimum) * clamp01 (v * controlScale);
}

// The table falls as its index rises, so higher frequencies come out quieter: 5750 Hz reads index
// 32767, about 1 - sin(pi/4) = 0.29. Frequencies past the end of the table use its last entry.
float VoiceOscillator::getRollOff (float frequencyHz) noexcept
{
    const auto index = juce::jlimit (0, halvane::Wavetables::tableSize - 1, static_cast<int> (frequencyHz * rollOffTableScale));
    return getRollOffTable()[index];
}

float VoiceOscillator::computeBaseSemitones() const noexcept
{
    const auto low = lowFrequency ? -79.0f : 12.0f;

    if (keyboardTracking)
    {
        // Normal mode: a four-octave knob centred on the played note at 0.5.
        const auto offset = lowFrequency ? 1.0f : 0.0f;
        // At a frequencyValue of 0.5 outside low-frequency mode, this is 12 - 36 + pitch + 24, the
        // played pitch itself. The upper limit of 96 stops the knob at 24 semitones above it.
        return low - 36.0f + pitch + std::min (96.0f, 96.0f * frequencyValue) * 0.5f + offset;
    }

    // Untracked: 107 semitone steps; in low-frequency mode the lowest 48 are squeezed into 16.
    const auto k = static_cast<int> (std::nearbyint (107.0f * frequencyValue));
    // Integer division does the squeezing: k = 0 gives -79 + 32 = -47, and k = 47 gives 169999 /
    // 10000 = 16, hence -31. The plain formula below continues at k = 48 with -30, so the two
    // ranges join without a gap.
    if (lowFrequency && k < 48)
        return -79.0f + static_cast<float> (k * 3617 / 10000 + 32);

    return low + static_cast<float> (k) + 1.0f;
}

// Uses the frequencies buffer twice: it first collects each sample's modulation in octaves, then
// overwrites it with the frequency in Hz. n must be at least 1, because the last sample's values
// are copied to the fields at the end.
void VoiceOscillator::fillFrequencies (const BlockInputs& in, int start, int n) noexcept
{
    auto* f = frequencies.data();
    const auto end = start + n;

    // The modulation in octaves, summed in the order a single sample sums it.
    if (in.polyModFrequency)
    {
        // Only oscillator 2's share is limited, to 1.25 octaves either way; the envelope's share
        // passes unlimited.
        if (in.envelope != nullptr)
            for (int i = start; i < end; ++i)
                f[i] = in.envelope[i] * in.envelopeToFrequency + juce::jlimit (-1.25f, 1.25f, in.oscillator2[i] * in.oscillator2ToFrequency);
        else
            for (int i = start; i < end; ++i)
                f[i] = 0.0f + juce::jlimit (-1.25f, 1.25f, in.oscillator2[i] * in.oscillator2ToFrequency);
    }
    else
    {
        for (int i = start; i < end; ++i)
            f[i] = 0.0f;
    }
    if (in.wheelFrequency)
        for (int i = start; i < end; ++i)
            f[i] += in.wheelFrequencyValues[i] * 1.333f;

    const auto* rollOff = getRollOffTable();
    auto* inc = increments.data();
    auto* lv = levels.data();
    // Shared by both loops: the scalar loop carries on wherever the four-lane loop stops.
    auto i = start;

#if OSMIRA_OSCILLATOR_SSE
    // Four samples at a time, each lane rounding exactly as the scalar code below; a group with an
    // exponent that is not finite is left to the scalar code.
    const auto exponent = _mm_set1_ps (in.exponent);
    const auto absolute = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const auto infinity = _mm_set1_ps (INFINITY);
    // These are the largest floats on either side of zero that still convert to a 32-bit integer;
    // 2^31 itself would overflow the conversion below.
    const auto top = _mm_set1_ps (2147483520.0f), bottom = _mm_set1_ps (-2147483520.0f);
    const auto one = _mm_set1_ps (1.0f);
    const auto bias = _mm_set1_epi32 (127), low5 = _mm_set1_epi32 (31);
    const auto reference = _mm_set1_ps (referenceFrequency), maximum = _mm_set1_ps (maximumFrequency);
    const auto inverseRate = _mm_set1_ps (inverseSampleRate), tableScale = _mm_set1_ps (rollOffTableScale);
    const auto lastEntry = _mm_set1_epi32 (halvane::Wavetables::tableSize - 1);

    for (; i + 4 <= end; i += 4)
    {
        auto x = _mm_add_ps (exponent, _mm_loadu_ps (f + i));
        // Clearing the sign bit lets one comparison catch both infinities, and NaN fails it too.
        // Leaving the loop hands this group and all samples after it to the scalar loop.
        if (_mm_movemask_ps (_mm_cmplt_ps (_mm_and_ps (x, absolute), infinity)) != 15)
            break;

        x = _mm_max_ps (_mm_min_ps (x, top), bottom);
        const auto k = _mm_cvttps_epi32 (x);
        // Splits 2^x into 2^k times e^y, where y is the fraction left by truncation times ln 2.
        // For x = 1.5, k is 1 and y about 0.347; for x = -1.5, k is -1 and y about -0.347.
        const auto y = _mm_mul_ps (_mm_sub_ps (x, _mm_cvtepi32_ps (k)), _mm_set1_ps (0.6931471805599453f));
        // The exponential series to the fifth power, worked from the innermost term outwards: each
        // step multiplies by y over the next smaller divisor and adds 1. For y = 0.347 it gives
        // about 1.414, which the scale of 2 turns into 2.83.
        auto e = _mm_add_ps (_mm_mul_ps (y, _mm_set1_ps (0.2f)), one);
        e = _mm_add_ps (_mm_mul_ps (e, _mm_mul_ps (y, _mm_set1_ps (0.25f))), one);
        e = _mm_add_ps (_mm_mul_ps (e, _mm_mul_ps (y, _mm_set1_ps (0.333f))), one);
        e = _mm_add_ps (_mm_mul_ps (e, _mm_mul_ps (y, _mm_set1_ps (0.5f))), one);
        e = _mm_add_ps (_mm_mul_ps (e, y), one);

        // 2^(k mod 32) above zero, 1 / 2^(-k mod 32) otherwise: both exact powers of two, built from their bits.
        const auto up = _mm_slli_epi32 (_mm_add_epi32 (bias, _mm_and_si128 (k, low5)), 23);
        // Adding to or subtracting from the bias of 127 and shifting by 23 puts the power into the
        // float's exponent field: k = -1 gives 126, which is 0.5.
        const auto down = _mm_slli_epi32 (_mm_sub_epi32 (bias, _mm_and_si128 (_mm_sub_epi32 (_mm_setzero_si128(), k), low5)), 23);
        const auto positive = _mm_castps_si128 (_mm_cmpgt_ps (x, _mm_setzero_ps()));
        const auto scale = _mm_castsi128_ps (_mm_or_si128 (_mm_and_si128 (positive, up), _mm_andnot_si128 (positive, down)));

        const auto hz = _mm_min_ps (_mm_mul_ps (reference, _mm_mul_ps (e, scale)), maximum);
        _mm_storeu_ps (f + i, hz);
        _mm_storeu_ps (inc + i, _mm_mul_ps (hz, inverseRate));

        auto index = _mm_cvttps_epi32 (_mm_mul_ps (hz, tableScale));
        // SSE2 has no minimum for signed 32-bit integers, so a comparison mask picks the last
        // entry where the index is beyond it.
        const auto beyond = _mm_cmpgt_epi32 (index, lastEntry);
        index = _mm_or_si128 (_mm_and_si128 (beyond, lastEntry), _mm_andnot_si128 (beyond, index));
        alignas (16) int indices[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (indices), index);
        // SSE2 cannot load from four separate addresses at once, so each lane reads the table on
        // its own.
        for (int lane = 0; lane < 4; ++lane)
            lv[i + lane] = rollOff[indices[lane]];
    }
#endif

    // Takes the last one to three samples, everything after an exponent that is not finite, or the
    // whole range without SSE2. f[i] is read as modulation before it is replaced by the frequency.
    for (; i < end; ++i)
    {
        const auto hz = std::min (maximumFrequency, referenceFrequency * fastExp2 (in.exponent + f[i]));
        f[i] = hz;
        inc[i] = hz * inverseSampleRate;
        lv[i] = rollOff[std::min (halvane::Wavetables::tableSize - 1, static_cast<int> (hz * rollOffTableScale))];
    }

    frequency = f[end - 1];
    increment = inc[end - 1];
    level = lv[end - 1];
}

// Poly modulation is subtracted from the set width, whereas wheel modulation is added: a width of
// 0.5 with a wheel value of 0.2 becomes 0.8.
void VoiceOscillator::fillPulseWidths (const BlockInputs& in, int start, int n) noexcept
{
    auto* w = pulseWidths.data();
    const auto end = start + n;

    if (in.polyModPulseWidth)
    {
        if (in.envelope != nullptr)
            for (int i = start; i < end; ++i)
                w[i] = pulseWidth - (in.oscillator2[i] * in.oscillator2ToPulseWidth + in.envelope[i] * in.envelopeToPulseWidth);
        else
            for (int i = start; i < end; ++i)
                w[i] = pulseWidth - (in.oscillator2[i] * in.oscillator2ToPulseWidth + 0.0f);
    }
    else
    {
        for (int i = start; i < end; ++i)
            w[i] = pulseWidth;
    }
    if (in.wheelPulseWidth)
        for (int i = start; i < end; ++i)
            w[i] += in.wheelPulseWidthValues[i] * 1.5f;

    // Render relies on widths from 0 to 1: it adds 1 at most once when the phase minus the width
    // is negative.
    for (int i = start; i < end; ++i)
        w[i] = clamp01 (w[i]);
}

void VoiceOscillator::process (int start, int n) noexcept
{
    jassert (start >= 0 && start + n <= getCapacity());
    // Where assertions are compiled out, a range that is too long is cut to the buffers' capacity;
    // a start beyond it makes n negative, and the call then does nothing.
    n = std::min (n, getCapacity() - start);
    if (n <= 0)
        return;

    BlockInputs in;
    in.frequencyDestination = oscillatorIndex == 0 ? WheelDestination::oscillator1Frequency : WheelDestination::oscillator2Frequency;
    in.pulseWidthDestination = oscillatorIndex == 0 ? WheelDestination::oscillator1PulseWidth : WheelDestination::oscillator2PulseWidth;

    // Without oscillator 2's buffer the flags stay false, and the fill methods never touch the
    // null pointer. The buffer must already hold the samples from start to start + n.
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
        // With the square off, the wheel is not even asked about the pulse width, since no width
        // would be used.
        in.wheelPulseWidth = squareOn && wheel->isWheelModulationEnabled (in.pulseWidthDestination);
        if (in.wheelFrequency || in.wheelPulseWidth)
            wheel->fillWheelModulation (in.frequencyDestination, in.pulseWidthDestination, start, n,
                                        in.wheelFrequency ? wheelFrequencyValues.data() + start : nullptr,
                                        in.wheelPulseWidth ? wheelPulseWidthValues.data() + start : nullptr);
        // The wheel wrote from start onwards, but the pointers kept are to the buffers'
        // beginnings, because the fill methods index by block position.
        in.wheelFrequencyValues = wheelFrequencyValues.data();
        in.wheelPulseWidthValues = wheelPulseWidthValues.data();
    }

    const auto variance = vintage != nullptr
                            ? vintage->getVariance (oscillatorIndex == 0 ? Vintage::oscillator1Pitch : Vintage::oscillator2Pitch, voiceIndex)
                            : 0.0f;
    // Adds everything up in semitones, then converts to octaves from note 69: a sum of 81 gives an
    // exponent of 1, twice the reference frequency.
    in.exponent = (computeBaseSemitones() + fine + bend + variance + detune - 69.0f) / 12.0f;

    const bool modulatedPerSample = in.polyModFrequency || in.wheelFrequency;
    // Asking for sync without a source leaves the oscillator running freely.
    const bool synced = sync && syncSource != nullptr;

    if (modulatedPerSample)
    {
        fillFrequencies (in, start, n);
    }
    else
    {
        // + 0 as the modulated sum adds its (zero) modulation: it rounds a -0 exponent to +0 alike.
        frequency = std::min (maximumFrequency, referenceFrequency * fastExp2 (in.exponent + 0.0f));
        increment = frequency * inverseSampleRate;
        level = getRollOffTable()[std::min (halvane::Wavetables::tableSize - 1, static_cast<int> (frequency * rollOffTableScale))];
    }

    // Needed even when nothing modulates the width, because render reads a width per sample
    // whenever the square is on.
    if (squareOn)
        fillPulseWidths (in, start, n);

    using Renderer = void (VoiceOscillator::*) (int, int) noexcept;
    // Builds the table of all 32 render variants at compile time, so that the waveform, sync and
    // modulation choices cost no branches per sample. The bit for each template argument must
    // match the one set in the index below.
    static constexpr auto renderers = []<std::size_t... index> (std::index_sequence<index...>)
    {
        return std::array<Renderer, sizeof...(index)> {
            &VoiceOscillator::render<(index & 16) != 0, (index & 8) != 0, (index & 4) != 0, (index & 2) != 0, (index & 1) != 0>...
        };
    }(std::make_index_sequence<32>());

    // Synced sawtooth and square without frequency modulation, for example, select 16 + 8 + 4 =
    // 28.
    const auto which = (synced ? 16u : 0u) | (sawtoothOn ? 8u : 0u) | (squareOn ? 4u : 0u) | (triangleOn ? 2u : 0u)
                     | (modulatedPerSample ? 1u : 0u);
    (this->*renderers[which]) (start, n);
}

template <bool synced, bool sawtoothIsOn, bool squareIsOn, bool triangleIsOn, bool perSampleFrequency>
void VoiceOscillator::render (int start, int n) noexcept
{
    // With the sawtooth on and the square off, the pulse enters the output only as 0 x pulse added to
    // the sawtooth, which is never -0: a finite pulse cannot change a bit, so it is not computed.
    constexpr auto pulseMayMatter = squareIsOn || ! sawtoothIsOn;
    // As compile-time factors of 0 or 1, these let one output formula serve every combination of
    // waveforms.
    constexpr auto sq = squareIsOn ? 1.0f : 0.0f;
    constexpr auto saw = sawtoothIsOn ? 1.0f : 0.0f;
    constexpr auto tri = triangleIsOn ? 1.0f : 0.0f;

    auto* const out = output.data();
    auto* const modulation = modulationOutput.data();
    auto* const record = phaseRecord.data();
    const auto* const master = syncSource;
    const auto* const frequencyAt = frequencies.data();
    const auto* const incrementAt = increments.data();
    const auto* const levelAt = levels.data();
    const auto* const widthAt = pulseWidths.data();
    const auto blockFrequency = frequency, blockIncrement = increment, blockLevel = level;

    // The state lives in locals (registers) for the sub-block and is stored back once.
    auto ph = phase, state = triangleState;
    auto s1 = sawtooth, s2 = secondSawtooth, p = pulse, tr = triangle, width = effectivePulseWidth;

    // Synced, the phases of a chunk of samples are found first: short independent iterations that
    // overlap well, where one long chain per sample waits on its divisions and conversions.
    constexpr int chunkSize = 32;
    // Results of the first pass, indexed from the start of the chunk. Each k is the slave cycle a
    // phase falls in and each t the phase within it: 1 for the sawtooth, 2 for the delayed
    // sawtooth that forms the pulse.
    struct SyncedPhases
    {
        double ratio[chunkSize], masterPhase[chunkSize];
        std::int64_t cycles[chunkSize], k1[chunkSize], k2[chunkSize];
        float lastCycle[chunkSize], t1[chunkSize], t2[chunkSize];
    };
    [[maybe_unused]] SyncedPhases sp;
    const auto end = start + n;

    // Unsynced there is no first pass to split up, so a step of n makes this a single round.
    for (int chunkStart = start; chunkStart < end; chunkStart += (synced ? chunkSize : n))
    {
        const auto chunkEnd = synced ? std::min (end, chunkStart + chunkSize) : end;

        if constexpr (synced)
        {
            for (int i = chunkStart, j = 0; i < chunkEnd; ++i, ++j)
            {
                const auto& m = master[i];
                // The lower limit keeps a master at zero frequency from causing a division by
                // zero; the cap on r below keeps the products within int64.
                const auto masterFrequency = std::max (m.frequency, 1.0e-6f);
                const auto phi = static_cast<double> (m.phase);
                const auto hz = perSampleFrequency ? frequencyAt[i] : blockFrequency;
                // The slave's phase is a function of the master's: every master wrap restarts the slave.
                const auto r = std::min (1.0e9, static_cast<double> (hz) / masterFrequency);
                // For a master at 100 Hz and a slave at 230 Hz, r is 2.3: two whole cycles and a
                // last one of 0.3. At master phase 0.5, u is 1.15, so the slave is at 0.15 in
                // cycle 1.
                const auto cycles = static_cast<std::int64_t> (r);
                sp.ratio[j] = r;
                sp.masterPhase[j] = phi;
                sp.cycles[j] = cycles;
                sp.lastCycle[j] = static_cast<float> (r - static_cast<double> (cycles));

                const auto u = phi * r;
                const auto k = static_cast<std::int64_t> (u);
                sp.k1[j] = k;
                sp.t1[j] = static_cast<float> (wrapAboveOne (u, k));

                if constexpr (pulseMayMatter)
                {
                    // The width is in slave cycles, so dividing by r turns it into master phase.
                    // Going back past the master's restart then lands in the end of its previous
                    // period: with r = 2.3, phi = 0.1 and width 0.5, q is 0.883 and u2 is 2.03,
                    // early in the cut-off cycle.
                    const auto q = wrapBelowZero (phi - (squareIsOn ? widthAt[i] : 0.5f) / r);
                    const auto u2 = q * r;
                    const auto k2 = static_cast<std::int64_t> (u2);
                    sp.k2[j] = k2;
                    sp.t2[j] = static_cast<float> (wrapAboveOne (u2, k2));
                }
            }
        }

        for (int i = chunkStart; i < chunkEnd; ++i)
        {
            const auto d = perSampleFrequency ? incrementAt[i] : blockIncrement;
            width = squareIsOn ? widthAt[i] : 0.5f;
            auto pulseComputed = pulseMayMatter;

            if constexpr (synced)
            {
                const auto j = i - chunkStart;
                const auto r = sp.ratio[j], phi = sp.masterPhase[j];
                const auto cycles = sp.cycles[j];
                const auto lastCycle = sp.lastCycle[j];

                // The master sets the phase outright here, so what the phase field keeps
                // afterwards is the last sample's slave phase, from which the oscillator goes on
                // if sync is switched off.
                ph = sp.t1[j];
                s1 = 2.0f * ph - 1.0f - syncBlep (ph, sp.k1[j], cycles, lastCycle, d);

                if constexpr (pulseMayMatter)
                {
                    const auto t2 = sp.t2[j];
                    s2 = 2.0f * t2 - 1.0f - syncBlep (t2, sp.k2[j], cycles, lastCycle, d);
                    p = s1 - s2;
                }
                else if (! (r > 0.0) || ! (d > 0.0f))
                {
                    // Without a ratio or an increment the pulse can be infinite or NaN, and 0 x pulse then
                    // reaches the output: compute it there too.
                    const auto q = wrapBelowZero (phi - width / r);
                    const auto u2 = q * r;
                    const auto t2 = static_cast<float> (wrapAboveOne (u2));
                    s2 = 2.0f * t2 - 1.0f - syncBlep (t2, static_cast<std::int64_t> (u2), cycles, lastCycle, d);
                    p = s1 - s2;
                    pulseComputed = true;
                }

                if constexpr (triangleIsOn)
                {
                    // The sawtooth half a slave cycle ahead, again found through the master's
                    // phase so that it too restarts with the master. The sum can pass 1 and is
                    // wrapped before it is scaled by r.
                    const auto q3 = wrapAboveOne (0.5 / r + phi);
                    const auto u3 = q3 * r;
                    const auto t3 = static_cast<float> (wrapAboveOne (u3));
                    const auto s3 = 2.0f * t3 - 1.0f - syncBlep (t3, static_cast<std::int64_t> (u3), cycles, lastCycle, d);
                    tr = (s1 - s3) * d + (1.0f - d) * state;
                    state = tr;
                }
            }
            else
            {
                const auto t = ph;
                s1 = 2.0f * t - 1.0f - polyBlep (t, d);

                if constexpr (pulseMayMatter)
                {
                    auto t2 = t - width;
                    if (t2 < 0.0f)
                        t2 += 1.0f;
                    s2 = 2.0f * t2 - 1.0f - polyBlep (t2, d);
                    // Two sawtooths a width apart differ by a pulse with no constant offset: at
                    // width 0.25 it is -1.5 for the first quarter of the cycle and 0.5 for the
                    // rest, which averages to zero.
                    p = s1 - s2;
                }

                if constexpr (triangleIsOn)
                {
                    auto t3 = t + 0.5f;
                    if (t3 > 1.0f)
                        t3 -= 1.0f;
                    const auto s3 = 2.0f * t3 - 1.0f - polyBlep (t3, d);
                    // Half a cycle apart, the sawtooths differ by a square of -1 and 1, which this
                    // leaky integrator turns into a triangle. Gain and leak both scale with d, so
                    // the level hardly depends on pitch while d is small.
                    tr = (s1 - s3) * d + (1.0f - d) * state;
                    state = tr;
                }

                // Stores the phase this sample was made from, before it advances, so a slave lines
                // up with the same sample. A synced render writes no record, so a master must
                // itself run unsynced.
                record[i] = { t, perSampleFrequency ? frequencyAt[i] : blockFrequency };

                // The wrap copes with increments above 1 and leaves the phase in (0, 1], where
                // exactly 1 is allowed.
                ph += d;
                if (ph > 1.0f)
                    ph = static_cast<float> (wrapAboveOne (ph));
            }

            // The roll-off applies to the audio output only; the modulation signal below is
            // written without it.
            const auto lv = perSampleFrequency ? levelAt[i] : blockLevel;
            if (pulseComputed)
                out[i] = (sq * p + saw * s1 + tri * tr * triangleScale) * lv;
            else
                out[i] = (saw * s1 + tri * tr * triangleScale) * lv;

            // Sawtooth and pulse enter the modulation signal as 0 .. 2 signals, the triangle bipolar.
            const auto pulseModulation = squareIsOn ? 1.0f - (p - (2.0f * width - 1.0f)) : 0.0f;
            modulation[i] = (s1 + 1.0f) * saw + pulseModulation + tr * triangleScale * tri;
        }
    }

    // The next sub-block resumes from these values, so splitting a block does not break the phase
    // or the triangle's integrator.
    phase = ph;
    triangleState = state;
    sawtooth = s1;
    secondSawtooth = s2;
    pulse = p;
    triangle = tr;
    effectivePulseWidth = width;
}
} // namespace osmira::dsp
