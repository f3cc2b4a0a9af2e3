/*
 * Spreads one 64-bit seed over the four state words and makes the seeds themselves. Fresh seeds
 * join one system draw per process with an atomic counter, and the mixer scrambles the sum.
 */
#include "RandomSource.h"

#include <atomic>
#include <chrono>
#include <random>

namespace halvane
{
namespace
{
    std::uint64_t splitMix64 (std::uint64_t& state) noexcept
    {
        auto z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    std::uint64_t drawFromTheSystem() noexcept
    {
        const auto now = static_cast<std::uint64_t> (std::chrono::steady_clock::now().time_since_epoch().count());

        // The constructor and the draws of random_device may throw, which would end the program in
        // a noexcept function.
        try
        {
            std::random_device device;
            return ((static_cast<std::uint64_t> (device()) << 32) | device()) ^ now;
        }
        catch (...)
        {
            return now; // no random device: the clock still differs from run to run
        }
    }
} // namespace

RandomSource::RandomSource (std::uint64_t seed) noexcept
{
    auto state = seed;
    s0 = static_cast<std::uint32_t> (splitMix64 (state));
    s1 = static_cast<std::uint32_t> (splitMix64 (state));
    s2 = static_cast<std::uint32_t> (splitMix64 (state));
    s3 = static_cast<std::uint32_t> (splitMix64 (state));
}

RandomSource::RandomSource() noexcept : RandomSource (makeFreshSeed()) {}

std::uint64_t RandomSource::deriveSeed (std::uint64_t seed, std::uint64_t part) noexcept
{
    // Hashing part first keeps seed and part from being interchangeable, as they would be in 1 ^ 2
    // = 2 ^ 1.
    auto state = seed ^ splitMix64 (part);
    return splitMix64 (state);
}

std::uint64_t RandomSource::makeFreshSeed() noexcept
{
    static const auto base = drawFromTheSystem();
    static std::atomic<std::uint64_t> count { 0 };
    // The odd factor and the invertible mixer keep seeds distinct until the counter wraps.
    std::uint64_t state = base + 0xd1b54a32d192ed03ull * count.fetch_add (1);
    return splitMix64 (state);
}
} // namespace halvane
