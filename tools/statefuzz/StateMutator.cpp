#include "StateMutator.h"

#include <random>
#include <string>

namespace osmira::statefuzz
{
const char* StateMutator::describe (Kind kind)
{
    switch (kind)
    {
        case Kind::byteFlips: return "byte flips";
        case Kind::truncation: return "truncation";
        case Kind::insertion: return "insertion";
        case Kind::mixed: return "mixed";
    }
    return "?";
}

juce::MemoryBlock StateMutator::mutate (const juce::MemoryBlock& good, int index) const
{
    // One generator per case, seeded from the run's seed and the case number.
    std::seed_seq sequence { seed, (std::uint32_t) index };
    std::mt19937 random (sequence);
    auto bytes = std::string (static_cast<const char*> (good.getData()), good.getSize());

    const auto pick = [&random] (size_t count) { return count == 0 ? 0 : (size_t) (random() % count); };
    const auto randomByte = [&random] { return (char) (random() & 0xff); };

    const auto flip = [&] {
        if (bytes.empty())
            return;

        // Never the same byte back: every flip is damage.
        auto& byte = bytes[pick (bytes.size())];
        byte = (char) ((juce::uint8) byte ^ (juce::uint8) (1 + random() % 255));
    };

    const auto truncate = [&] { bytes.resize (pick (bytes.size())); };

    const auto insert = [&] {
        const auto at = pick (bytes.size() + 1);
        std::string run (1 + pick (16), '\0');

        for (auto& c : run)
            c = randomByte();

        bytes.insert (at, run);
    };

    switch (kindOf (index))
    {
        case Kind::byteFlips:
            for (auto n = 1 + pick (8); n > 0; --n)
                flip();
            break;

        case Kind::truncation:
            truncate();
            break;

        case Kind::insertion:
            for (auto n = 1 + pick (3); n > 0; --n)
                insert();
            break;

        case Kind::mixed:
            for (auto n = 2 + pick (7); n > 0; --n)
            {
                switch (random() % 3)
                {
                    case 0: flip(); break;
                    case 1: bytes.resize (juce::jmax<size_t> (1, pick (bytes.size()))); break;
                    default: insert(); break;
                }
            }
            break;
    }

    return { bytes.data(), bytes.size() };
}
} // namespace osmira::statefuzz
