/*
 * Renders the reverb block by block, working in place in the output buffers: the pre-delay writes
 * the delayed input there, and the channel network then overwrites it. Decay and modulation first
 * become per-sample arrays that both channels share. prepare sizes these arrays and allocates, so
 * it must stay off the audio thread; the modulation phase carries over from block to block.
 */
#include "effects/ReverbCore.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace osmira::dsp
{
namespace
{
constexpr float channelBiasSeconds = 0.0005f;   // opposite line-length tilt of the two channels
constexpr float modulationSecondsAtFull = 0.001f; // line-length swing at full depth
static_assert (channelBiasSeconds + modulationSecondsAtFull <= ReverbChannel::maximumTimeOffsetSeconds,
               "the lines must hold the longest read");
constexpr float maximumFeedbackGain = 0.35f;      // times sqrt(8) from the sign matrix: loop gain 0.99
} // namespace

ReverbCore::ReverbCore()
{
    for (int k = 0; k < sineTableSize; ++k)
        sineTable[(size_t) k] = (float) std::sin (2.0 * std::numbers::pi * k / sineTableSize);
    // Sizes the buffers for the default limit of 16384, so process works before any outside call
    // to prepare.
    prepare (44100.0f, blockLimit);
}

void ReverbCore::prepare (float newSampleRate, int newBlockLimit)
{
    sampleRate = newSampleRate;
    blockLimit = newBlockLimit;
    channelL.prepare (sampleRate);
    channelR.prepare (sampleRate);
    preDelayL.prepare (sampleRate);
    preDelayR.prepare (sampleRate);
    feedbackGains.assign ((size_t) blockLimit, 0.0f);
    modulation.assign ((size_t) blockLimit, 0.0f);
    clear();
}

void ReverbCore::clear()
{
    channelL.clear();
    channelR.clear();
    preDelayL.clear();
    preDelayR.clear();
}

void ReverbCore::process (const float* inL, const float* inR, float preDelay, float size, float decay, float modFreq,
                          float modDepth, float filter, float* outL, float* outR, int numSamples) noexcept
{
    // The scratch arrays hold blockLimit entries, so a longer block would run past their end.
    if (numSamples > blockLimit || numSamples <= 0)
        return;

    const auto preDelaySamples = (int) (preDelay * sampleRate);
    preDelayL.process (inL, outL, numSamples, preDelaySamples);
    const auto stereo = inR != nullptr && outR != nullptr;
    if (stereo)
        preDelayR.process (inR, outR, numSamples, preDelaySamples);

    // The cubic curve rises fast and flattens near the top: decay 0.5 gives 1 - 0.125 = 0.875,
    // times 0.35 = 0.306, and decay 1 gives the full 0.35.
    const auto remaining = 1.0f - decay;
    const auto gain = (1.0f - remaining * remaining * remaining) * maximumFeedbackGain;

    const auto phaseIncrement = (double) modFreq / sampleRate;
    const auto depthSeconds = modDepth * modulationSecondsAtFull;
    std::fill (feedbackGains.begin(), feedbackGains.begin() + numSamples, gain);
    if (depthSeconds == 0.0f)
    {
        // No depth: every read time is the unmodulated one (0 times the sine is a zero, and bias + 0 is
        // bias whatever the zero's sign), so only the phase runs on.
        std::fill (modulation.begin(), modulation.begin() + numSamples, 0.0f);
        for (int n = 0; n < numSamples; ++n)
            advanceModulationPhase (phaseIncrement);
    }
    else
    {
        for (int n = 0; n < numSamples; ++n)
        {
            // Linear interpolation between entries: phase 0.25 gives position 512, the sine's
            // peak. The modulo joins entry 2047 to entry 0 and also covers a phase of exactly 1.0,
            // which wrapping a tiny negative phase can round to.
            const auto position = modulationPhase * sineTableSize;
            const auto i = (int) position;
            const auto f = (float) (position - i);
            const auto a = sineTable[(size_t) (i % sineTableSize)];
            const auto b = sineTable[(size_t) ((i + 1) % sineTableSize)];
            modulation[(size_t) n] = (a + (b - a) * f) * depthSeconds;
            advanceModulationPhase (phaseIncrement);
        }
    }

    // At full depth the offsets run from -1.5 to 0.5 ms on the left and from -0.5 to 1.5 ms on the
    // right.
    channelL.process (outL, numSamples, size, feedbackGains.data(), modulation.data(), filter, -channelBiasSeconds);
    if (stereo)
        channelR.process (outR, numSamples, size, feedbackGains.data(), modulation.data(), filter, channelBiasSeconds);
}
} // namespace osmira::dsp
