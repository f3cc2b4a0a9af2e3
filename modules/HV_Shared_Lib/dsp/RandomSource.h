#pragma once

#include <cstdint>

namespace halvane
{
/** A random source of the engine: xoshiro128+ started from a 64-bit seed through SplitMix64.

    Every user owns its own source, so the numbers one instrument draws never depend on what another
    instrument, layer or voice drew before, nor on the thread it runs on: the same seeds give the same
    sound. Not shared between threads; real-time safe. */
class RandomSource
{
public:
    /** Started from seed: the same seed gives the same sequence. */
    explicit RandomSource (std::uint64_t seed) noexcept;

    /** Started from a fresh seed (makeFreshSeed): a sequence of its own in every run. */
    RandomSource() noexcept;

    /** Uniform in [0, 1): the top 24 bits of one xoshiro128+ step, so 1.0 is never returned. Inline:
        the engine draws one per sample in its inner loops. */
    float nextFloat() noexcept { return static_cast<float> (nextBits() >> 8) * (1.0f / 16777216.0f); }

    /** All 32 bits of one step, for seeding other generators. */
    std::uint32_t nextBits() noexcept
    {
        const auto result = s0 + s3;
        const auto t = s1 << 9;
        s2 ^= s0;
        s3 ^= s1;
        s1 ^= s2;
        s0 ^= s3;
        s2 ^= t;
        s3 = (s3 << 11) | (s3 >> 21);
        return result;
    }

    /** The seed of one part (numbered `part`) of something seeded with `seed`: one number seeds a
        whole instrument, and every part of it still draws a sequence of its own. */
    static std::uint64_t deriveSeed (std::uint64_t seed, std::uint64_t part) noexcept;

    /** A seed that differs from every other one drawn in this process and from run to run: the
        operating system's random device once, then a counter. Any thread. */
    static std::uint64_t makeFreshSeed() noexcept;

private:
    std::uint32_t s0, s1, s2, s3;
};
} // namespace halvane
