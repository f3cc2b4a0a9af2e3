#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace osmira::statefuzz
{
/** Damages a saved host state the way hosts, disks and networks do: bytes replaced, the block cut
    short, stray bytes inserted, or several of these at once. Case n of a seed is always the same
    damage, so any case can be run again alone. */
class StateMutator
{
public:
    enum class Kind
    {
        byteFlips,   // 1 to 8 bytes replaced by random ones
        truncation,  // the block cut at a random length (the header may go too)
        insertion,   // 1 to 3 runs of 1 to 16 random bytes inserted
        mixed,       // 2 to 8 edits of the three kinds above, in random order
        hostile,     // an intact text that holds what the instrument must not take as it is: the
                     // previous/next triggers high, every value 1e30, a layer id damaged into
                     // another ("3", "q", "0", "12", "nan"), 100,000 characters of notes without a
                     // space, or 100,000 metadata attributes
    };

    static constexpr int numKinds = 5;
    static const char* describe (Kind kind);

    explicit StateMutator (std::uint32_t seed) : seed (seed) {}

    /** Case `index`: which damage, applied to a copy of `good`. */
    Kind kindOf (int index) const { return (Kind) (index % numKinds); }
    juce::MemoryBlock mutate (const juce::MemoryBlock& good, int index) const;

    /** For a case of Kind::hostile: true when its damage is one the restore must name. */
    bool mustBeNamed (int index) const;

private:
    std::uint32_t seed;
};
} // namespace osmira::statefuzz
