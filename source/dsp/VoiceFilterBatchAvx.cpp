// Built with AVX2 where the compiler targets x86-64 (and without contraction into FMA, so every lane
// rounds as the scalar code); runs only where the processor has AVX2.
#include "VoiceFilterBatch.h"

#if defined(__AVX2__)
 #include "dsp/VoiceFilterBatchLanes.h"

 #include <immintrin.h>

namespace osmira::dsp
{
namespace
{
    /** Eight floats in one AVX register, as the lane kernels' register type. Every operation rounds
        exactly as its scalar counterpart; min, max and copysign follow std::min, std::max and
        std::copysign. */
    struct Float8
    {
        __m256 v;

        static constexpr int width = 8;

        static Float8 fill (float x) noexcept { return { _mm256_set1_ps (x) }; }

        template <typename Read>
        static Float8 gather (Read&& read) noexcept
        {
            return { _mm256_setr_ps (read (0), read (1), read (2), read (3), read (4), read (5), read (6), read (7)) };
        }

        void store (float* destination) const noexcept { _mm256_storeu_ps (destination, v); }

        /** Rows become columns within each half: the halves hold lanes 0 .. 3 and 4 .. 7. */
        static void transposeHalves (__m256& a, __m256& b, __m256& c, __m256& d) noexcept
        {
            const auto t0 = _mm256_unpacklo_ps (a, b), t1 = _mm256_unpackhi_ps (a, b);
            const auto t2 = _mm256_unpacklo_ps (c, d), t3 = _mm256_unpackhi_ps (c, d);
            a = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
            b = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
            c = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
            d = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
        }

        static __m256 loadHalves (const float* low, const float* high) noexcept
        {
            return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (low)), _mm_loadu_ps (high), 1);
        }

        /** Four samples from each lane's row, column j holding sample j of every lane. */
        static void loadColumns (const float* const* rows, Float8 (&columns)[4]) noexcept
        {
            auto a = loadHalves (rows[0], rows[4]), b = loadHalves (rows[1], rows[5]);
            auto c = loadHalves (rows[2], rows[6]), d = loadHalves (rows[3], rows[7]);
            transposeHalves (a, b, c, d);
            columns[0].v = a;
            columns[1].v = b;
            columns[2].v = c;
            columns[3].v = d;
        }

        static void storeColumns (const Float8 (&columns)[4], float* const* rows) noexcept
        {
            __m256 r[4] { columns[0].v, columns[1].v, columns[2].v, columns[3].v };
            transposeHalves (r[0], r[1], r[2], r[3]);
            for (int l = 0; l < 4; ++l)
            {
                _mm_storeu_ps (rows[l], _mm256_castps256_ps128 (r[l]));
                _mm_storeu_ps (rows[l + 4], _mm256_extractf128_ps (r[l], 1));
            }
        }

        friend Float8 operator+ (Float8 a, Float8 b) noexcept { return { _mm256_add_ps (a.v, b.v) }; }
        friend Float8 operator- (Float8 a, Float8 b) noexcept { return { _mm256_sub_ps (a.v, b.v) }; }
        friend Float8 operator* (Float8 a, Float8 b) noexcept { return { _mm256_mul_ps (a.v, b.v) }; }
        friend Float8 operator/ (Float8 a, Float8 b) noexcept { return { _mm256_div_ps (a.v, b.v) }; }
        /** std::min (a, b): (b < a) ? b : a, which is minps with the operands swapped. */
        friend Float8 min (Float8 a, Float8 b) noexcept { return { _mm256_min_ps (b.v, a.v) }; }
        /** std::max (a, b): (a < b) ? b : a, which is maxps with the operands swapped. */
        friend Float8 max (Float8 a, Float8 b) noexcept { return { _mm256_max_ps (b.v, a.v) }; }
        friend Float8 copysign (Float8 magnitude, Float8 sign) noexcept
        {
            const auto signBit = _mm256_set1_ps (-0.0f);
            return { _mm256_or_ps (_mm256_andnot_ps (signBit, magnitude.v), _mm256_and_ps (signBit, sign.v)) };
        }
    };
} // namespace

bool VoiceFilterBatch::hasWideLanes() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}

void VoiceFilterBatch::processWideLanes (Rev12Filter* const* filters, int count, int n) noexcept
{
    LaneDispatch<Float8, 3>::run<Rev12Filter, Rev12Kernel> (filters, count, n);
}

void VoiceFilterBatch::processWideLanes (Rev3Filter* const* filters, int count, int n) noexcept
{
    LaneDispatch<Float8, 3>::run<Rev3Filter, Rev3Kernel> (filters, count, n);
}
} // namespace osmira::dsp

#else

namespace osmira::dsp
{
bool VoiceFilterBatch::hasWideLanes() noexcept { return false; }
void VoiceFilterBatch::processWideLanes (Rev12Filter* const*, int, int) noexcept {}
void VoiceFilterBatch::processWideLanes (Rev3Filter* const*, int, int) noexcept {}
} // namespace osmira::dsp

#endif
