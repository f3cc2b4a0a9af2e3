/*
 * Places a mono voice in the stereo field and mixes it into the output. Setters store a value and,
 * where the place depends on it, mark the offset as out of date; update() then recomputes it, adds
 * the layer's pan and sets two smoothed gains. render() and advance() both start with update() and
 * move the gains by n samples, so a pan glide keeps time whether or not the voice is heard.
 */
#include "VoicePanner.h"

#include "HV_Shared_Lib/dsp/RandomSource.h"
#include "HV_Shared_Lib/utils/ApproximatelyEqual.h"

#include <cmath>

namespace osmira::synth
{
namespace
{
    /** tanh(c) by the rational approximation the pan law has always used. */
    float panTanh (float c) noexcept
    {
        // Beyond moderate c the fraction does not level off but grows towards c / 28, so the
        // result relies on a later clamp to stay within -1 to 1.
        const auto c2 = c * c;
        return c * (135135.0f + c2 * (17325.0f + c2 * (378.0f + c2))) / (135135.0f + c2 * (62370.0f + c2 * (3150.0f + c2 * 28.0f)));
    }
} // namespace

VoicePanner::VoicePanner() : random ((juce::int64) halvane::RandomSource::makeFreshSeed()) {}

void VoicePanner::setRandomSeed (std::uint64_t seed) noexcept
{
    random.setSeed ((juce::int64) seed);
    recompute = true;
}

void VoicePanner::prepare (double sampleRate)
{
    leftGain.reset (sampleRate, 0.05);
    rightGain.reset (sampleRate, 0.05);
    // The first update() after this lands on its gains at once instead of gliding there over 50
    // ms.
    snapRequested = true;
}

void VoicePanner::setMode (int newMode) noexcept
{
    if (newMode != mode)
    {
        mode = newMode;
        recompute = true;
    }
}

void VoicePanner::setUnison (bool newUnison) noexcept
{
    if (newUnison != unison)
    {
        unison = newUnison;
        recompute = true;
    }
}

void VoicePanner::setPitch (float note) noexcept
{
    if (halvane::approximatelyEqual (note, pitchForPan))
        return;

    pitchForPan = note;
    // Other modes only store the pitch: in mode 1 a recompute would draw a new random place at
    // each step of a glide.
    if (mode == 0)
        recompute = true;
}

void VoicePanner::computeOffset (int voiceIndex) noexcept
{
    if (mode == 0)
    {
        // Note 60 sits in the centre; note 84 gives tanh (1), about 0.76 to the right.
        const auto b = panTanh ((pitchForPan - 60.0f) / 24.0f);
        if (! unison)
            offset = juce::jlimit (-1.0f, 1.0f, b);
        else if (voiceIndex == 0)
            offset = b;
        else
        {
            // Unison fans the voices out in pairs, the closest pair widest.
            const auto pair = static_cast<float> ((voiceIndex + 1) / 2);
            const auto side = (voiceIndex % 2 == 1) ? 1.0f : -1.0f;
            // Around b, voices 1 and 2 sit at +0.389 and -0.389, voices 7 and 8 at +0.056 and
            // -0.056.
            offset = juce::jlimit (-1.0f, 1.0f, (0.5f - pair / 9.0f) * side + b);
        }
    }
    else if (mode == 1)
    {
        offset = juce::jlimit (-1.0f, 1.0f, 2.0f * std::min (random.nextFloat(), 0.9999999f) - 1.0f);
    }
    else
    {
        offset = 0.0f;
    }
}

void VoicePanner::update (int voiceIndex) noexcept
{
    if (recompute)
    {
        computeOffset (voiceIndex);
        recompute = false;
    }

    // Spread 0.5, offset 0.76 and layer pan -0.1 give pan 0.28 and q 0.64, so the gains are 0.849
    // left and 1.131 right. Their squares add up to 2 at any pan, and both gains are 1 in the
    // centre.
    pan = juce::jlimit (-1.0f, 1.0f, spread * offset + layerPan);
    const auto q = (pan + 1.0f) * 0.5f;
    leftGain.setTargetValue (std::sqrt (1.0f - q) * juce::MathConstants<float>::sqrt2);
    rightGain.setTargetValue (std::sqrt (q) * juce::MathConstants<float>::sqrt2);

    if (snapRequested)
    {
        // This has to follow the new targets, since it copies them into the current values.
        leftGain.setCurrentAndTargetValue (leftGain.getTargetValue());
        rightGain.setCurrentAndTargetValue (rightGain.getTargetValue());
        snapRequested = false;
    }
}

void VoicePanner::render (const float* mono, juce::AudioBuffer<float>& output, int start, int n, int voiceIndex) noexcept
{
    update (voiceIndex);

    if (output.getNumChannels() < 2)
    {
        // A mono output takes the voice unpanned.
        if (output.getNumChannels() == 1)
            output.addFrom (0, start, mono, n);
        // The unused gains still advance, so they are not left behind in mid-glide.
        leftGain.skip (n);
        rightGain.skip (n);
        return;
    }

    auto* left = output.getWritePointer (0, start);
    auto* right = output.getWritePointer (1, start);
    for (int i = 0; i < n; ++i)
    {
        left[i] += mono[i] * leftGain.getNextValue();
        right[i] += mono[i] * rightGain.getNextValue();
    }
}

void VoicePanner::advance (int n, int voiceIndex) noexcept
{
    update (voiceIndex);
    leftGain.skip (n);
    rightGain.skip (n);
}
} // namespace osmira::synth
