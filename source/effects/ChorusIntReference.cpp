/*
 * Renders the chorus in blocks of stereo audio with two sub-samples per frame. A block first fills
 * the ring and the dry buffer, then reads the moving taps, turns the sweeps around where due and
 * finally mixes to the output. The order matters: the taps may read entries the input stage has
 * just written, and the mix needs both buffers. Filter states, gains, tap positions and the write
 * index carry over to the next block.
 */
#include "effects/ChorusIntReference.h"

#include <cmath>

namespace
{
constexpr float tiny = 1e-16f; // keeps the filters away from denormals

void flush (float& state) noexcept
{
    // A state of 1e-30 is lost in the sum with tiny and comes back as 0, while a state of 0.5
    // swallows tiny and returns unchanged.
    state = (state + tiny) - tiny;
}
} // namespace

ChorusIntReference::ChorusIntReference()
{
    setMode (1);
    setSampleRate (44100.0f);
}

bool ChorusIntReference::processFrames (const float* in, float* out, int frames)
{
    for (auto* filter : { &inputHighPassL, &inputHighPassR, &outputHighPassA, &outputHighPassB })
    {
        flush (filter->y1);
        flush (filter->y2);
    }
    flush (inputSmoothL.state);
    flush (inputSmoothR.state);
    return Chorus::processFrames (in, out, frames);
}

float ChorusIntReference::readTap (uint32_t position, bool leftData) const noexcept
{
    // The upper 16 bits pick the entry and the lower 16 the fraction: 0x28000 gives index 2 and f
    // = 0.5, and the cubic then lands halfway between entries 3 and 4.
    const auto index = position >> 16;
    const auto f = (float) (position & 0xFFFF) / 65536.0f;
    const auto at = [this, leftData] (uint32_t i)
    {
        const auto& entry = ring[i & ringMask];
        return leftData ? entry.left : entry.right;
    };
    const auto ym1 = at (index);
    const auto y0 = at (index + 1);
    const auto y1 = at (index + 2);
    const auto y2 = at (index + 3);
    return y0 + 0.5f * f * (y1 - ym1 + f * (2.0f * ym1 - 5.0f * y0 + 4.0f * y1 - y2 + f * (3.0f * (y0 - y1) + y2 - ym1)));
}

void ChorusIntReference::processBlock128 (const float* in, float* out, int frames)
{
    if (mode > 24 || frames <= 0)
        return;
    // Longer runs must be split by the caller, since frames past the limit are neither read nor
    // written.
    frames = std::min (frames, maximumFramesPerBlock);

    const auto startIndex = writeIndex;

    // Input stage: dry path and the high-passed signal into the ring (written backwards).
    for (int i = 0; i < frames; ++i)
    {
        for (int sub = 0; sub < 2; ++sub)
        {
            const auto xL = in[i * 4 + sub * 2];
            const auto xR = in[i * 4 + sub * 2 + 1];
            const auto smoothL = inputSmoothL.process (xL, inputSmoothCoefficient);
            const auto smoothR = inputSmoothR.process (xR, inputSmoothCoefficient);
            dryBuffer[(size_t) (i * 4 + sub * 2)] = (xL + smoothL * dryFeedGain) * dryGain;
            dryBuffer[(size_t) (i * 4 + sub * 2 + 1)] = (xR + smoothR * dryFeedGain) * dryGain;
            ring[writeIndex].left = inputHighPassL.process (xL) + tiny;
            ring[writeIndex].right = inputHighPassR.process (xR) + tiny;
            writeIndex = (writeIndex - 1) & ringMask;
        }
        dryGain += dryIncrement;
        dryFeedGain += dryFeedIncrement;
    }

    // Tap stage.
    const auto fourTaps = mode != 1;
    const auto smoothed = mode == 4;
    const auto base0 = (uint32_t) startIndex << 16;
    for (int sub = 0; sub < frames * 2; ++sub)
    {
        // The ring is written backwards, so this base is the entry written for this same
        // sub-sample, and a larger position reaches an older one.
        const auto base = base0 - ((uint32_t) sub << 16);
        const auto numTaps = fourTaps ? 4 : 2;
        for (int tap = 0; tap < numTaps; ++tap)
        {
            auto position = (uint32_t) tapPositions[(size_t) tap];
            if (smoothed)
            {
                // Only the read position is smoothed; tapPositions keeps its plain triangle, which
                // the turn below tests.
                const auto value = positionSmoothers[(size_t) tap].process ((float) tapPositions[(size_t) tap],
                                                                            positionSmoothCoefficient);
                position = (uint32_t) (int32_t) std::lround (value);
            }
            // Even taps read the right channel's data, odd taps the left's.
            tapBuffer[(size_t) (sub * 4 + tap)] = readTap (base + position, (tap % 2) == 1) * wetGain;
            tapPositions[(size_t) tap] += tapIncrements[(size_t) tap];
        }
        if (sub % 2 == 1)
            wetGain += wetIncrement;
    }

    // Turn the sweeps around once per call: the upward-moving tap of each pair against the upper bound.
    for (int pair = 0; pair < 2; ++pair)
    {
        const auto first = (size_t) (pair * 2);
        // The taps of a pair move by equal and opposite steps, so testing the rising one turns
        // both, and the swap keeps them mirrored. A tap may pass the bound by up to one block's
        // steps.
        const auto upward = tapIncrements[first] >= 1 ? first : first + 1;
        if (upperBound < tapPositions[upward])
            std::swap (tapIncrements[first], tapIncrements[first + 1]);
    }

    // Output stage: crosswise mix with high-passed opposite taps.
    for (int sub = 0; sub < frames * 2; ++sub)
    {
        const auto* v = &tapBuffer[(size_t) (sub * 4)];
        const auto dryL = dryBuffer[(size_t) (sub * 2)];
        const auto dryR = dryBuffer[(size_t) (sub * 2 + 1)];
        // Mode 1 scales the subtracted tap by crossMix; the four-tap modes subtract it at full
        // strength.
        float left, right;
        if (mode == 1)
        {
            left = v[0] + dryL - crossMix * (outputHighPassB.process (v[1]) + tiny);
            right = v[1] + dryR - crossMix * (outputHighPassA.process (v[0]) + tiny);
        }
        else if (mode == 3)
        {
            left = v[0] + dryL + v[1] - (outputHighPassB.process (v[2]) + tiny);
            right = v[2] + dryR + v[3] - (outputHighPassA.process (v[0]) + tiny);
        }
        else
        {
            left = v[0] + dryL + v[2] - (outputHighPassB.process (v[1]) + tiny);
            right = v[1] + dryR + v[3] - (outputHighPassA.process (v[0]) + tiny);
        }
        out[sub * 2] = left;
        out[sub * 2 + 1] = right;
    }
}
