/*
 * Holds the chorus engine's shared machinery: ring sizing, filter coefficients, mix ramps and the
 * splitting of audio into short blocks for the derived kernels. processFrames cuts the audio where
 * a ramp ends, then processInBlocks cuts it to the kernel's block limit. Sample rate is the root
 * setting: ramp length, filters and sweep rate are derived from it, so setRateHz and setMixPercent
 * need calling again after it changes.
 */
#include "effects/ChorusEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
struct ModeConstants
{
    float inputHighPassHz, inputHighPassQ, inputLowPassHz, centreMs, outputHighPassQ, crossMix, outputHighPassHz;
};

/** Modes 1..4. */
constexpr std::array<ModeConstants, 4> modeTable { {
    { 180.0f, 0.5f, 3000.0f, 9.5f, 0.5f, 0.21f, 280.0f },
    { 180.0f, 0.5f, 3000.0f, 9.5f, 0.5f, 0.21f, 280.0f },
    { 45.0f, 0.5f, 750.0f, 9.5f, 0.5f, 0.5f, 280.0f },
    { 45.0f, 0.5f, 750.0f, 9.5f, 0.5f, 0.5f, 560.0f },
} };

constexpr float rampSeconds = 0.1f;
} // namespace

Chorus::Chorus() = default;

// Doubles from 1 until the request fits, so the size is a power of two and size - 1 works as a
// wrap mask: 1620 entries give 2048 and mask 2047.
void Chorus::sizeRing (int minimumEntries)
{
    auto size = 1;
    while (size < minimumEntries && size < maximumRingSize)
        size *= 2;
    // An empty ring also reports size 1, because its mask is 0, hence the second test.
    if (getRingSize() == size && ! ring.empty())
        return;
    std::vector<Entry> (static_cast<size_t> (size)).swap (ring); // exact capacity, all silent
    ringMask = static_cast<uint32_t> (size - 1);
    writeIndex = 1;
}

void Chorus::HighPass::setCoefficients (float frequency, float q, float rate) noexcept
{
    // The filters run on the oversampled signal, so the frequency is divided by twice the base
    // rate.
    const auto w = frequency * 0.5f / rate;
    const auto pi = std::numbers::pi_v<float>;
    a1 = 2.0f * std::cos (2.0f * pi * w) * std::exp (-pi * w / q);
    a2 = std::exp (-2.0f * pi * w / q);
}

float Chorus::HighPass::process (float x) noexcept
{
    const auto y = x + a1 * y1 - a2 * y2;
    // A second difference of the recursive part: for a constant input y, y1 and y2 settle to the
    // same value and the output becomes 0.
    const auto out = y - 2.0f * y1 + y2;
    y2 = y1;
    y1 = y;
    return out;
}

bool Chorus::processFrames (const float* in, float* out, int frames)
{
    // Splits at the ramp's end so no frame overshoots: with 100 ramp frames left and 128
    // requested, 100 are ramped and 28 run at the fixed targets.
    if (rampCounter > 0 && frames >= rampCounter)
    {
        const auto first = rampCounter;
        processInBlocks (in, out, first);
        dryIncrement = dryFeedIncrement = wetIncrement = 0.0f;
        // Land exactly on the targets, so mix 0 is plain dry again.
        dryGain = dryTarget;
        dryFeedGain = dryFeedTarget;
        wetGain = wetTarget;
        rampFinished();
        processInBlocks (in + first * 4, out + first * 4, frames - first);
        rampCounter = 0;
        // Cleared only after the fade-out is complete, so callers see the chorus as active until
        // then.
        if (mixPercent == 0)
            active = false;
    }
    else if (rampCounter > 0)
    {
        processInBlocks (in, out, frames);
        rampCounter -= frames;
    }
    else
    {
        processInBlocks (in, out, frames);
    }
    return active;
}

void Chorus::processInBlocks (const float* in, float* out, int frames)
{
    // 300 frames run as 128, 128 and 44; offsets are multiplied by 4 because a frame is four
    // floats.
    for (int start = 0; start < frames; start += maximumFramesPerBlock)
        processBlock128 (in + start * 4, out + start * 4, std::min (maximumFramesPerBlock, frames - start));
}

// The mix percentage and active flag are kept while the gains return to dry, so setMixPercent must
// follow before the wet signal is heard again.
void Chorus::clear()
{
    std::fill (ring.begin(), ring.end(), Entry {});
    writeIndex = 1;
    dryGain = 1.0f;
    dryFeedGain = 0.0f;
    wetGain = 0.0f;
    dryIncrement = dryFeedIncrement = wetIncrement = 0.0f;
    dryTarget = 1.0f;
    dryFeedTarget = wetTarget = 0.0f;
    rampCounter = 0;
    for (auto* accumulator : { &inputSmoothL, &inputSmoothR })
        accumulator->state = 0.0f;
    for (auto& smoother : positionSmoothers)
        smoother.state = 0.0f;
    for (auto* filter : { &inputHighPassL, &inputHighPassR, &outputHighPassA, &outputHighPassB })
        filter->clear();
}

void Chorus::setMixPercent (int percent)
{
    if (percent != 0)
        active = true;
    mixPercent = percent;
    rampCounter = rampLength;
    const auto x = (float) percent * 0.01f;
    const auto r = 1.0f / (float) rampLength;
    // At 50 % the targets are dry feed 0.25, dry 0.75 and wet 0.25; at 100 % they are 1, 0.5 and
    // 0.5.
    dryFeedTarget = x * x;
    dryTarget = 1.0f - x / 2.0f;
    wetTarget = x / 2.0f;
    // Steps start from the current gains, so a change during a ramp bends it without a jump.
    dryFeedIncrement = (dryFeedTarget - dryFeedGain) * r;
    dryIncrement = (dryTarget - dryGain) * r;
    wetIncrement = (wetTarget - wetGain) * r;
}

void Chorus::setSampleRate (float newSampleRate)
{
    sampleRate = newSampleRate;
    // The longest tap in ring entries (two per sample), the entries a block writes ahead of its reads,
    // the cubic read's three neighbours, and room for a sweep passing its bound until the block ends.
    const auto longestTap = (longestCentreMs + longestDepthMs) * 2.0f * std::max (sampleRate, 1.0f) / 1000.0f;
    // At 48000 Hz the longest tap is 11.5 * 2 * 48 = 1104 entries; with the margins that makes
    // 1620, so the ring gets 2048.
    sizeRing ((int) std::ceil (longestTap) + 2 * maximumFramesPerBlock + 4 + 256);
    // Ramps count base-rate frames, 4800 at 48000 Hz. The minimum of 1 keeps the division in
    // setMixPercent valid.
    rampLength = std::max (1, (int) (sampleRate * rampSeconds));
    updateFilters();
    positionSmoothCoefficient = 1.0f - std::exp (-2.0f * std::numbers::pi_v<float> * 1.5f / sampleRate);
}

void Chorus::setRateHz (float hz)
{
    rateHz = hz;
    sweepRate = 2.0 * hz / sampleRate;
}

void Chorus::updateFilters()
{
    // Changing the mode also comes through here, so it sends the taps back to the centre too.
    resetTaps();
    inputHighPassL.setCoefficients (inputHighPassHz, inputHighPassQ, sampleRate);
    inputHighPassR.setCoefficients (inputHighPassHz, inputHighPassQ, sampleRate);
    outputHighPassA.setCoefficients (outputHighPassHz, outputHighPassQ, sampleRate);
    outputHighPassB.setCoefficients (outputHighPassHz, outputHighPassQ, sampleRate);
    inputSmoothCoefficient = 1.0f - std::exp (-2.0f * std::numbers::pi_v<float> * inputLowPassHz * 0.5f / sampleRate);
}

void Chorus::setMode (int newMode)
{
    mode = newMode;
    // Clamping before subtracting keeps the index inside the table: mode 0 uses the first row and
    // mode 7 the last.
    const auto& constants = modeTable[(size_t) std::clamp (newMode, 1, 4) - 1];
    inputHighPassHz = constants.inputHighPassHz;
    inputHighPassQ = constants.inputHighPassQ;
    inputLowPassHz = constants.inputLowPassHz;
    centreMs = constants.centreMs;
    outputHighPassQ = constants.outputHighPassQ;
    crossMix = constants.crossMix;
    outputHighPassHz = constants.outputHighPassHz;
    updateFilters();
}
