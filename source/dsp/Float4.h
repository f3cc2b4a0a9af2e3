#pragma once

#include <cstring>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define OSMIRA_FLOAT4_SSE 1
#else
 #define OSMIRA_FLOAT4_SSE 0
#endif

namespace osmira::dsp
{
/** Four floats handled as one value (SSE on x86-64, plain arrays elsewhere), for running four voices'
    filters together. Every operation rounds exactly as its scalar counterpart, and min, max and
    copysign follow std::min, std::max and std::copysign, so a lane gives bit for bit what the scalar
    code gives for that voice. */
struct Float4
{
#if OSMIRA_FLOAT4_SSE
    __m128 v;

    static Float4 fill (float x) noexcept { return { _mm_set1_ps (x) }; }
    static Float4 lanes (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
    static Float4 load (const float* source) noexcept { return { _mm_loadu_ps (source) }; }
    void store (float* destination) const noexcept { _mm_storeu_ps (destination, v); }

    /** Rows become columns: lane l of a, b, c, d becomes a, b, c, d of the l-th value. */
    static void transpose (Float4& a, Float4& b, Float4& c, Float4& d) noexcept { _MM_TRANSPOSE4_PS (a.v, b.v, c.v, d.v); }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return { _mm_div_ps (a.v, b.v) }; }

    /** std::min (a, b): (b < a) ? b : a, which is minps with the operands swapped. */
    friend Float4 min (Float4 a, Float4 b) noexcept { return { _mm_min_ps (b.v, a.v) }; }
    /** std::max (a, b): (a < b) ? b : a, which is maxps with the operands swapped. */
    friend Float4 max (Float4 a, Float4 b) noexcept { return { _mm_max_ps (b.v, a.v) }; }
    /** std::copysign (magnitude, sign). */
    friend Float4 copysign (Float4 magnitude, Float4 sign) noexcept
    {
        const auto signBit = _mm_set1_ps (-0.0f);
        return { _mm_or_ps (_mm_andnot_ps (signBit, magnitude.v), _mm_and_ps (signBit, sign.v)) };
    }
#else
    float v[4];

    static Float4 fill (float x) noexcept { return { { x, x, x, x } }; }
    static Float4 lanes (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
    static Float4 load (const float* source) noexcept
    {
        Float4 result;
        std::memcpy (result.v, source, sizeof (result.v));
        return result;
    }
    void store (float* destination) const noexcept { std::memcpy (destination, v, sizeof (v)); }

    static void transpose (Float4& a, Float4& b, Float4& c, Float4& d) noexcept
    {
        Float4* rows[] { &a, &b, &c, &d };
        for (int row = 0; row < 4; ++row)
            for (int column = row + 1; column < 4; ++column)
                std::swap (rows[row]->v[column], rows[column]->v[row]);
    }

    template <typename Operation>
    static Float4 apply (Float4 a, Float4 b, Operation operation) noexcept
    {
        return { { operation (a.v[0], b.v[0]), operation (a.v[1], b.v[1]), operation (a.v[2], b.v[2]), operation (a.v[3], b.v[3]) } };
    }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return apply (a, b, [] (float x, float y) { return x + y; }); }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return apply (a, b, [] (float x, float y) { return x - y; }); }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return apply (a, b, [] (float x, float y) { return x * y; }); }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return apply (a, b, [] (float x, float y) { return x / y; }); }
    friend Float4 min (Float4 a, Float4 b) noexcept { return apply (a, b, [] (float x, float y) { return (y < x) ? y : x; }); }
    friend Float4 max (Float4 a, Float4 b) noexcept { return apply (a, b, [] (float x, float y) { return (x < y) ? y : x; }); }
    friend Float4 copysign (Float4 a, Float4 b) noexcept
    {
        return apply (a, b, [] (float x, float y) { return __builtin_copysignf (x, y); });
    }
#endif
};

/** fastTanh of FilterMath.h on four values, the same operations in the same order. */
inline Float4 fastTanh (Float4 x) noexcept
{
    x = max (Float4::fill (-4.97f), min (Float4::fill (4.97f), x));
    const auto x2 = x * x;
    return x * (Float4::fill (135135.0f) + x2 * (Float4::fill (17325.0f) + x2 * (Float4::fill (378.0f) + x2)))
         / (Float4::fill (135135.0f) + x2 * (Float4::fill (62370.0f) + x2 * (Float4::fill (3150.0f) + x2 * Float4::fill (28.0f))));
}

/** asymmetric of FilterMath.h on four values. */
inline Float4 asymmetric (Float4 x, Float4 a) noexcept
{
    return x * (Float4::fill (1.0f) + copysign (a, x));
}
} // namespace osmira::dsp
