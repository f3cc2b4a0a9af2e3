#include "RandomSource.h"

#include <atomic>
#include <chrono>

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
} // namespace

RandomSource::RandomSource (std::uint64_t seed) noexcept
{
    auto state = seed;
    s0 = static_cast<std::uint32_t> (splitMix64 (state));
    s1 = static_cast<std::uint32_t> (splitMix64 (state));
    s2 = static_cast<std::uint32_t> (splitMix64 (state));
    s3 = static_cast<std::uint32_t> (splitMix64 (state));
}

RandomSource& RandomSource::forThisThread() noexcept
{
    // The clock in milliseconds, plus a per-thread count so threads started together still differ.
    static std::atomic<std::uint64_t> threadsSeeded { 0 };
    thread_local RandomSource source = []
    {
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds> (
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        return RandomSource (static_cast<std::uint64_t> (now) + 0x632be59bd9b4e019ull * threadsSeeded.fetch_add (1));
    }();
    return source;
}

float getRandomFloat() noexcept
{
    return RandomSource::forThisThread().nextFloat();
}
} // namespace halvane
