#include "Vintage.h"

#include "HV_Shared_Lib/utils/ApproximatelyEqual.h"

#include <array>

namespace osmira::dsp
{
namespace
{
    // Scale of each kind (index = kind; index 2 is the cutoff control of getVariance2).
    constexpr std::array<float, 7> kindScales { 0.6f, 0.6f, 0.03f, 0.37f, 0.2f, 0.2f, 0.08f };

    // Per-voice offsets: set A for a single layer, set B for Stack and Split (voices 5 .. 9 repeat 0 .. 4).
    constexpr std::array<float, 10> offsetsA { 0.0f, 0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f, 0.4f, -0.4f, 0.5f };
    constexpr std::array<float, 10> offsetsB { 0.0f, 0.1f, -0.1f, 0.2f, -0.2f, 0.0f, 0.1f, -0.1f, 0.2f, -0.2f };

    // The amount curve: 0 -> 0.1 at 42, -> 0.4 at 84, -> 1.0 at 127 (amount on the 0 .. 127 scale).
    constexpr float slopeBelow42 = 1.0f / 420.0f;
    constexpr float slopeTo84 = 1.0f / 140.0f;
    constexpr float valueAt42 = 0.1f;
    constexpr float secondSlopeTo84 = 1.0f / 105.0f;
    constexpr float secondOffsetTo84 = 0.4f;
    constexpr float slopeFrom84 = 0.6f / 43.0f;
    constexpr float offsetFrom84 = 0.772093f;
} // namespace

void Vintage::update (float newAmount, bool newStackOrSplit)
{
    const auto scaled = newAmount * 127.0f;
    const bool amountChanged = ! halvane::approximatelyEqual (scaled, amount);

    // A change of the offset set also changes every envelope's times, so it is announced too.
    if (! amountChanged && newStackOrSplit == stackOrSplit)
        return;

    amount = scaled;
    stackOrSplit = newStackOrSplit;
    listeners.call ([] (Listener& l) { l.vintageChanged(); });
}

float Vintage::getOffset (int voiceIndex) const noexcept
{
    const auto index = static_cast<size_t> (juce::jlimit (0, 9, voiceIndex));
    return stackOrSplit ? offsetsB[index] : offsetsA[index];
}

float Vintage::getVariance (int kind, int voiceIndex) const noexcept
{
    float m;
    if (amount < 42.0f)
        m = amount * slopeBelow42;
    else if (amount < 84.0f)
        m = (amount - 42.0f) * slopeTo84 + valueAt42;
    else
        m = amount * slopeFrom84 - offsetFrom84;

    return m * kindScales[static_cast<size_t> (juce::jlimit (0, 6, kind))] * getOffset (voiceIndex);
}

float Vintage::getVariance2 (int voiceIndex) const noexcept
{
    float m2;
    if (amount < 42.0f)
        m2 = 0.0f;
    else if (amount < 84.0f)
        m2 = amount * secondSlopeTo84 - secondOffsetTo84;
    else
        m2 = amount * slopeFrom84 - offsetFrom84;

    return m2 * kindScales[2] * getOffset (voiceIndex);
}
} // namespace osmira::dsp
