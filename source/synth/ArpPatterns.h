#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace osmira::midi
{
/** One rhythm pattern of the arpeggiator: a cycle of steps, 1 = the step plays, 0 = it rests. */
struct ArpPattern
{
    int length;
    std::array<std::uint8_t, 8> steps;

    bool plays (int position) const noexcept { return steps[(std::size_t)(position % length)] != 0; }
};

/** The 25 rhythm patterns, selected by a number counted from 1 (the "ArpPattern" parameter). */
inline constexpr std::array<ArpPattern, 25> arpPatterns{{
    {1, {1}},
    {2, {1, 0}},
    {3, {1, 0, 0}},
    {3, {1, 0, 1}},
    {3, {1, 1, 0}},
    {4, {1, 0, 0, 0}},
    {4, {1, 1, 0, 0}},
    {4, {1, 0, 0, 1}},
    {4, {1, 0, 1, 1}},
    {4, {1, 1, 0, 1}},
    {6, {1, 0, 0, 0, 0, 0}},
    {6, {1, 1, 1, 1, 1, 0}},
    {6, {1, 1, 1, 1, 0, 0}},
    {6, {1, 0, 0, 0, 1, 0}},
    {6, {1, 0, 1, 1, 1, 0}},
    {8, {1, 0, 0, 0, 0, 0, 0, 0}},
    {8, {1, 1, 1, 1, 1, 1, 1, 0}},
    {8, {1, 1, 1, 1, 1, 1, 0, 0}},
    {8, {1, 1, 1, 1, 0, 0, 0, 0}},
    {8, {1, 1, 1, 0, 1, 1, 0, 0}},
    {8, {1, 1, 0, 0, 1, 0, 1, 0}},
    {8, {1, 0, 0, 1, 0, 0, 1, 0}},
    {8, {1, 1, 0, 1, 1, 0, 1, 0}},
    {8, {1, 0, 1, 0, 1, 0, 1, 1}},
    {8, {1, 0, 0, 0, 1, 1, 1, 1}},
}};

/** The pattern for an "ArpPattern" value; values outside 1..25 are taken as the nearest pattern. */
inline const ArpPattern& getArpPattern (int patternNumber) noexcept
{
    const int index =
        patternNumber < 1 ? 0 : (patternNumber > (int)arpPatterns.size() ? (int)arpPatterns.size() - 1 : patternNumber - 1);
    return arpPatterns[(size_t)index];
}
} // namespace osmira::midi
