#pragma once

#include <cstdint>

namespace halvane
{
/** The engine's random source: xoshiro128+ seeded from the clock through SplitMix64.

    Each thread owns its own state (seeded at its first call), so several instruments running on
    different audio threads never step one state at once. Real-time safe after the first call on a
    thread; callable from any thread. */
class RandomSource
{
public:
    explicit RandomSource (std::uint64_t seed) noexcept;

    /** Uniform in [0, 1): the top 24 bits of one xoshiro128+ step, so 1.0 is never returned. Inline:
        the engine draws one per sample in its inner loops. */
    float nextFloat() noexcept
    {
        const auto result = s0 + s3;
        const auto t = s1 << 9;
        s2 ^= s0;
        s3 ^= s1;
        s1 ^= s2;
        s0 ^= s3;
        s2 ^= t;
        s3 = (s3 << 11) | (s3 >> 21);
        return static_cast<float> (result >> 8) * (1.0f / 16777216.0f);
    }

    /** The calling thread's own source. */
    static RandomSource& forThisThread() noexcept;

private:
    std::uint32_t s0, s1, s2, s3;
};

/** The next float in [0, 1) from the calling thread's source. Any thread. */
float getRandomFloat() noexcept;
} // namespace halvane
