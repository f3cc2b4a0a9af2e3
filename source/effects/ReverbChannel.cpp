#include "effects/ReverbChannel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #include <xmmintrin.h>
 #define OSMIRA_REVERB_SSE 1
#else
 #define OSMIRA_REVERB_SSE 0
#endif

namespace osmira::dsp
{
namespace
{
/** Base line lengths in seconds (mutually prime in milliseconds). */
constexpr std::array<float, ReverbChannel::numLines> baseLengths { 0.007f, 0.011f, 0.013f, 0.017f,
                                                                   0.019f, 0.023f, 0.029f, 0.031f };

constexpr float outputGain = 0.35f;
constexpr float largestLengthScale = 10.0f; // at size 1
constexpr int guardSamples = 3;             // the interpolator reads up to three samples past a read's start

/** The feedback mix: line k's input takes sum_j H[k][j] x_j with the Sylvester Hadamard signs
    H[k][j] = (-1)^popcount(k & j) (row 1: + - + - ..., row 2: + + - - ..., row 4: + + + + - - - -),
    computed as a fast transform: 24 additions instead of 64 multiply-adds. */
[[maybe_unused]] void mixHadamard (std::array<float, ReverbChannel::numLines>& values) noexcept
{
    for (size_t span = 1; span < values.size(); span *= 2)
        for (size_t start = 0; start < values.size(); start += 2 * span)
            for (size_t i = start; i < start + span; ++i)
            {
                const auto a = values[i];
                const auto b = values[i + span];
                values[i] = a + b;
                values[i + span] = a - b;
            }
}

#if OSMIRA_REVERB_SSE
/** The fast transform on lines 0-3 in lo and 4-7 in hi, in the scalar order; a - b is computed as
    a + (-b), which IEEE arithmetic defines it to be. */
inline void mixHadamard (__m128& lo, __m128& hi) noexcept
{
    const auto oddNegative = _mm_castsi128_ps (_mm_setr_epi32 (0, (int) 0x80000000, 0, (int) 0x80000000));
    const auto upperNegative = _mm_castsi128_ps (_mm_setr_epi32 (0, 0, (int) 0x80000000, (int) 0x80000000));
    const auto span1 = [&] (__m128 x)
    {
        const auto a = _mm_shuffle_ps (x, x, _MM_SHUFFLE (2, 2, 0, 0));
        const auto b = _mm_shuffle_ps (x, x, _MM_SHUFFLE (3, 3, 1, 1));
        return _mm_add_ps (a, _mm_xor_ps (b, oddNegative));
    };
    const auto span2 = [&] (__m128 x)
    {
        const auto a = _mm_shuffle_ps (x, x, _MM_SHUFFLE (1, 0, 1, 0));
        const auto b = _mm_shuffle_ps (x, x, _MM_SHUFFLE (3, 2, 3, 2));
        return _mm_add_ps (a, _mm_xor_ps (b, upperNegative));
    };
    const auto l = span2 (span1 (lo));
    const auto h = span2 (span1 (hi));
    lo = _mm_add_ps (l, h);
    hi = _mm_sub_ps (l, h);
}

/** Catmull-Rom through four lines' samples, rounding exactly as the one-line interpolator does. */
inline __m128 interpolate (__m128 ym1, __m128 y0, __m128 y1, __m128 y2, __m128 f) noexcept
{
    const auto half = _mm_set1_ps (0.5f);
    const auto c1 = _mm_mul_ps (half, _mm_sub_ps (y1, ym1));
    const auto c2 = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (ym1, _mm_mul_ps (_mm_set1_ps (2.5f), y0)), _mm_mul_ps (_mm_set1_ps (2.0f), y1)),
                                _mm_mul_ps (half, y2));
    const auto c3 = _mm_add_ps (_mm_mul_ps (half, _mm_sub_ps (y2, ym1)), _mm_mul_ps (_mm_set1_ps (1.5f), _mm_sub_ps (y0, y1)));
    return _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (c3, f), c2), f), c1), f), y0);
}

/** Four lines' read positions: where each line's four samples start and the interpolation weight. */
struct ReadPoints
{
    __m128i start; // the distance part of the start index, before the write count and mask
    __m128 f;
};

inline ReadPoints readPoints (__m128 time, __m128 rate, __m128 capacity) noexcept
{
    // clamp (t * rate, 0, capacity): max and min give the same values (a -0 becomes +0, which reads alike).
    const auto distance = _mm_min_ps (_mm_max_ps (_mm_mul_ps (time, rate), _mm_setzero_ps()), capacity);
    const auto whole = _mm_cvttps_epi32 (distance);
    const auto fraction = _mm_sub_ps (distance, _mm_cvtepi32_ps (whole));
    const auto between = _mm_cmpgt_ps (fraction, _mm_setzero_ps());
    const auto f = _mm_and_ps (between, _mm_sub_ps (_mm_set1_ps (1.0f), fraction));
    // A read between samples starts one further back: - whole - 1, and one more when between.
    const auto start = _mm_sub_epi32 (_mm_add_epi32 (_mm_castps_si128 (between), _mm_set1_epi32 (-1)), whole);
    return { start, f };
}
#endif
} // namespace

void ReverbChannel::prepare (float newSampleRate)
{
    sampleRate = newSampleRate;
    // Each line holds what it can be read at with size, bias and modulation in their ranges.
    std::array<int, numLines> lengths {};
    size_t total = 0;
    longestRing = 0;
    for (size_t k = 0; k < (size_t) numLines; ++k)
    {
        const auto maximumSeconds = largestLengthScale * baseLengths[k] + maximumTimeOffsetSeconds;
        capacities[k] = std::max (0, (int) std::ceil (sampleRate * maximumSeconds));
        auto length = 4;
        while (length < capacities[k] + 3)
            length *= 2;
        lengths[k] = length;
        masks[k] = length - 1;
        longestRing = std::max (longestRing, length);
        total += (size_t) (length + guardSamples);
    }
    storage.assign (total, 0.0f);
    auto* ring = storage.data();
    for (size_t k = 0; k < (size_t) numLines; ++k)
    {
        rings[k] = ring;
        ring += lengths[k] + guardSamples;
    }
    twoPiOverSampleRate = 2.0f * std::numbers::pi_v<float> / sampleRate;
    clear();
}

void ReverbChannel::clear()
{
    std::fill (storage.begin(), storage.end(), 0.0f);
    writeCount = 0;
    zeroWrites = longestRing;
    state.fill (0.0f);
    highPassState = 0.0f;
    lowPassState = 0.0f;
}

void ReverbChannel::process (float* io, int numSamples, float size, const float* feedbackGains, const float* modulation,
                             float filter, float bias) noexcept
{
    if (storage.empty() || numSamples <= 0)
        return;

    const auto clampedFilter = std::clamp (filter, -1.0f, 1.0f);
    const auto highPassAmount = std::max (0.0f, clampedFilter);
    const auto lowPassAmount = std::min (1.0f, clampedFilter + 1.0f);
    const auto highCutoff = 20.0f + 1980.0f * highPassAmount * highPassAmount;
    const auto lowCutoff = 20.0f + 19980.0f * lowPassAmount * lowPassAmount;
    const auto lengthScale = 1.0f + (largestLengthScale - 1.0f) * size;

    if (highCutoff != highPassCutoff)
    {
        highPassCutoff = highCutoff;
        highPassCoefficient = 1.0f - std::exp (-highCutoff * twoPiOverSampleRate);
    }
    if (lowCutoff != lowPassCutoff)
    {
        lowPassCutoff = lowCutoff;
        lowPassCoefficient = 1.0f - std::exp (-lowCutoff * twoPiOverSampleRate);
    }

    // Rings, line outputs and filters all +0 (as from a clear until sound comes) and silence coming in:
    // every sample computes +0 writes and a +0 output (mixes and interpolations of +0 are +0, and +0 + u
    // is +0 for u = -0), so only the write position moves on. (A tail that has sounded keeps the
    // high-pass state a little above zero, so it is computed to the end.)
    const auto isPlusZero = [] (float x) { return std::bit_cast<std::uint32_t> (x) == 0; };
    if (zeroWrites >= longestRing && std::all_of (state.begin(), state.end(), isPlusZero) && isPlusZero (highPassState)
        && isPlusZero (lowPassState) && std::all_of (io, io + numSamples, [] (float x) { return x == 0.0f; })
        && std::all_of (feedbackGains, feedbackGains + numSamples, [] (float g) { return g >= 0.0f; }))
    {
        std::fill (io, io + numSamples, 0.0f);
        writeCount += (std::uint32_t) numSamples;
        return;
    }

    // Equal modulation values give equal read times (bias + 0 and bias - 0 are the same float), so a block
    // without modulation works out its read positions once.
    const auto constantTimes = std::all_of (modulation, modulation + numSamples, [m = modulation[0]] (float x) { return x == m; });
    if (constantTimes)
        processLines<true> (io, numSamples, lengthScale, feedbackGains, modulation, bias);
    else
        processLines<false> (io, numSamples, lengthScale, feedbackGains, modulation, bias);
}

template <bool constantTimes>
void ReverbChannel::processLines (float* io, int numSamples, float lengthScale, const float* feedbackGains,
                                  const float* modulation, float bias) noexcept
{
#if OSMIRA_REVERB_SSE
    const auto scaledLo = _mm_setr_ps (lengthScale * baseLengths[0], lengthScale * baseLengths[1], lengthScale * baseLengths[2],
                                       lengthScale * baseLengths[3]);
    const auto scaledHi = _mm_setr_ps (lengthScale * baseLengths[4], lengthScale * baseLengths[5], lengthScale * baseLengths[6],
                                       lengthScale * baseLengths[7]);
    const auto signs = _mm_setr_ps (1.0f, -1.0f, 1.0f, -1.0f); // even lines lengthen, odd lines shorten
    const auto rate = _mm_set1_ps (sampleRate);
    const auto capacityLo = _mm_cvtepi32_ps (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (capacities.data())));
    const auto capacityHi = _mm_cvtepi32_ps (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (capacities.data() + 4)));
    const auto maskLo = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (masks.data()));
    const auto maskHi = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (masks.data() + 4));

    const auto pointsAt = [&] (float modulationValue, ReadPoints& lo, ReadPoints& hi)
    {
        const auto offset = _mm_mul_ps (signs, _mm_set1_ps (bias + modulationValue));
        lo = readPoints (_mm_add_ps (scaledLo, offset), rate, capacityLo);
        hi = readPoints (_mm_add_ps (scaledHi, offset), rate, capacityHi);
    };
    ReadPoints pointsLo, pointsHi;
    if constexpr (constantTimes)
        pointsAt (modulation[0], pointsLo, pointsHi);

    auto stateLo = _mm_loadu_ps (state.data());
    auto stateHi = _mm_loadu_ps (state.data() + 4);
    auto count = writeCount;
    for (int n = 0; n < numSamples; ++n)
    {
        if constexpr (! constantTimes)
            pointsAt (modulation[n], pointsLo, pointsHi);

        // Every line input uses the previous sample's outputs.
        auto mixedLo = stateLo, mixedHi = stateHi;
        mixHadamard (mixedLo, mixedHi);
        const auto g = _mm_set1_ps (feedbackGains[n]);
        const auto u = _mm_set1_ps (io[n]);
        alignas (16) float inputs[numLines];
        const auto inputsLo = _mm_add_ps (_mm_mul_ps (mixedLo, g), u);
        const auto inputsHi = _mm_add_ps (_mm_mul_ps (mixedHi, g), u);
        _mm_store_ps (inputs, inputsLo);
        _mm_store_ps (inputs + 4, inputsHi);
        const auto allPlusZero = _mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_or_si128 (_mm_castps_si128 (inputsLo), _mm_castps_si128 (inputsHi)),
                                                                     _mm_setzero_si128())) == 0xFFFF;
        zeroWrites = allPlusZero ? std::min (zeroWrites + 1, longestRing) : 0;
        for (size_t k = 0; k < (size_t) numLines; ++k)
        {
            const auto w = (int) count & masks[k];
            rings[k][w] = inputs[k];
            if (w < guardSamples)
                rings[k][masks[k] + 1 + w] = inputs[k];
        }

        const auto counted = _mm_set1_epi32 ((int) count);
        alignas (16) int starts[numLines];
        _mm_store_si128 (reinterpret_cast<__m128i*> (starts), _mm_and_si128 (_mm_add_epi32 (pointsLo.start, counted), maskLo));
        _mm_store_si128 (reinterpret_cast<__m128i*> (starts + 4), _mm_and_si128 (_mm_add_epi32 (pointsHi.start, counted), maskHi));

        if ((count & 7) == 0)
            for (size_t k = 0; k < (size_t) numLines; ++k)
            {
                // The reads and writes a few cache lines ahead: the rings are too large to stay cached
                // between blocks.
                _mm_prefetch (reinterpret_cast<const char*> (rings[k] + ((starts[k] + 48) & masks[k])), _MM_HINT_T0);
                _mm_prefetch (reinterpret_cast<const char*> (rings[k] + (((int) count + 48) & masks[k])), _MM_HINT_T0);
            }

        auto a0 = _mm_loadu_ps (rings[0] + starts[0]), a1 = _mm_loadu_ps (rings[1] + starts[1]);
        auto a2 = _mm_loadu_ps (rings[2] + starts[2]), a3 = _mm_loadu_ps (rings[3] + starts[3]);
        auto b0 = _mm_loadu_ps (rings[4] + starts[4]), b1 = _mm_loadu_ps (rings[5] + starts[5]);
        auto b2 = _mm_loadu_ps (rings[6] + starts[6]), b3 = _mm_loadu_ps (rings[7] + starts[7]);
        _MM_TRANSPOSE4_PS (a0, a1, a2, a3);
        _MM_TRANSPOSE4_PS (b0, b1, b2, b3);
        auto outputsLo = interpolate (a0, a1, a2, a3, pointsLo.f);
        stateHi = interpolate (b0, b1, b2, b3, pointsHi.f);
        ++count;

        const auto line0 = _mm_cvtss_f32 (outputsLo);
        highPassState += (line0 - highPassState) * highPassCoefficient;
        const auto highPassed = line0 - highPassState;
        lowPassState += (highPassed - lowPassState) * lowPassCoefficient;
        stateLo = _mm_move_ss (outputsLo, _mm_set_ss (lowPassState));
        io[n] = outputGain * lowPassState;
    }
    writeCount = count;
    _mm_storeu_ps (state.data(), stateLo);
    _mm_storeu_ps (state.data() + 4, stateHi);
#else
    for (int n = 0; n < numSamples; ++n)
    {
        const auto u = io[n];
        const auto g = feedbackGains[n];
        const auto offset = bias + modulation[n];
        auto mixed = state;
        mixHadamard (mixed);
        std::array<float, numLines> outputs {};
        auto allPlusZero = true;
        for (size_t k = 0; k < (size_t) numLines; ++k)
        {
            const auto w = (int) writeCount & masks[k];
            rings[k][w] = mixed[k] * g + u;
            allPlusZero = allPlusZero && std::bit_cast<std::uint32_t> (rings[k][w]) == 0;
            if (w < guardSamples)
                rings[k][masks[k] + 1 + w] = rings[k][w];

            const auto sign = (k % 2 == 0) ? 1.0f : -1.0f;
            const auto time = lengthScale * baseLengths[k] + sign * offset;
            const auto distance = std::clamp (time * sampleRate, 0.0f, (float) capacities[k]);
            const auto whole = (int) distance;
            const auto fraction = distance - (float) whole;
            auto i = w - whole;
            auto f = 0.0f;
            if (fraction > 0.0f)
            {
                --i;
                f = 1.0f - fraction;
            }
            const auto* y = rings[k] + ((i - 1) & masks[k]);
            const auto c1 = 0.5f * (y[2] - y[0]);
            const auto c2 = y[0] - 2.5f * y[1] + 2.0f * y[2] - 0.5f * y[3];
            const auto c3 = 0.5f * (y[3] - y[0]) + 1.5f * (y[1] - y[2]);
            outputs[k] = ((c3 * f + c2) * f + c1) * f + y[1];
        }
        ++writeCount;
        zeroWrites = allPlusZero ? std::min (zeroWrites + 1, longestRing) : 0;

        highPassState += (outputs[0] - highPassState) * highPassCoefficient;
        const auto highPassed = outputs[0] - highPassState;
        lowPassState += (highPassed - lowPassState) * lowPassCoefficient;
        outputs[0] = lowPassState;
        state = outputs;
        io[n] = outputGain * state[0];
    }
    (void) modulation;
#endif
}
} // namespace osmira::dsp
