/*
 * Plays a triangle wave from a table filled in the constructor, adding it to what the block
 * already holds. Tuning changes and prepare() store atomics and recompute the phase increment,
 * which process() loads once per block, so a new pitch starts at a block boundary. The phase is
 * touched by process() alone and stays where it was while the tone is off.
 */
#include "ReferenceTone.h"

#include <cmath>

namespace osmira::dsp
{
ReferenceTone::ReferenceTone (GlobalTuningProvider& tuningProvider)
    : provider (tuningProvider), table (std::make_unique<Table>())
{
    provider.addListener (this);
    const auto state = getLastState();
    frequency.store (state.frequency);
    toneOn.store (state.referenceToneOn);
    updatePhaseIncrement();

    // One triangle period: 0 at the start, 1 at a quarter, -1 at three quarters, 0 at the end.
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    constexpr float pi = juce::MathConstants<float>::pi;
    constexpr float minusTwoOverPi = -0.63661975f;

    for (int i = 0; i < tableSize; ++i)
    {
        const float x = (float) i * twoPi / (float) (tableSize - 1) - pi;
        table->values[(size_t) i] = std::asin (std::sin (x)) * minusTwoOverPi;
    }
}

ReferenceTone::~ReferenceTone()
{
    provider.removeListener (this);
}

void ReferenceTone::prepare (float newSampleRate)
{
    sampleRate.store (newSampleRate);
    updatePhaseIncrement();
}

void ReferenceTone::tuningChanged (GlobalTuningProvider::TuningState state)
{
    toneOn.store (state.referenceToneOn);
    frequency.store (state.frequency);
    // Has to follow the frequency store, because it reads that value back.
    updatePhaseIncrement();
}

void ReferenceTone::updatePhaseIncrement() noexcept
{
    const auto rate = sampleRate.load();
    const auto hz = frequency.load();

    // A rate of 0 (or garbage) would make the increment infinite and the phase NaN.
    if (! (rate > 0.0f) || ! std::isfinite (rate) || ! std::isfinite (hz))
    {
        phaseIncrement.store (0.0f);
        return;
    }

    // Table steps per sample: 480 Hz at a rate of 48000 gives 65536 / 48000 * 480 = 655.36.
    phaseIncrement.store ((float) tableSize / rate * hz);
}

void ReferenceTone::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (! toneOn.load())
        return;

    const auto increment = phaseIncrement.load();
    const auto numChannels = block.getNumChannels();
    const auto numSamples = block.getNumSamples();

    for (size_t i = 0; i < numSamples; ++i)
    {
        // Wrapping at 65535 keeps the truncated index at 65534 or below; the fraction stays in
        // phase, so rounding the index does not shift the pitch.
        phase = std::fmod (phase + increment, phaseWrap);
        const auto value = table->values[(size_t) phase] * peakLevel;

        for (size_t channel = 0; channel < numChannels; ++channel)
            block.getChannelPointer (channel)[i] += value;
    }
}
} // namespace osmira::dsp
