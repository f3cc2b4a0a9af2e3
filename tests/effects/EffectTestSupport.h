/*
 * Lets effects run on their own in tests: an effect looks up its settings by id, the test changes
 * the stored floats, and generated buffers pass through the effect in blocks before being
 * measured. Rendering overwrites the buffer, so a test that compares with the input keeps a copy.
 * Block values point into the parameter source, which therefore has to outlive the effects that
 * use them. The functions are inline or templates so that several test files can include them.
 */
#pragma once

// Shared fixtures of the effect tests: a parameter source holding plain values (defaults of the
// instrument's effect parameters), a tempo handler, and helpers that render and measure buffers.

#include "dsp/DawSyncHandler.h"
#include "effects/EffectParameterSource.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <deque>
#include <map>
#include <numbers>

namespace osmira::dsp::test
{
/** Plain per-block values by id, starting at the instrument's defaults. */
class FakeEffectParameters : public EffectParameterSource
{
public:
    FakeEffectParameters()
    {
        // This table decides which ids exist. A new setting needs an entry here before a test can
        // write it, because the index operator does not add missing ids.
        const std::pair<const char*, float> defaults[] = {
            { "FxSlot1", 0 }, { "FxSlot2", 0 }, { "FxSlot1EnableA", 0 }, { "FxSlot1EnableB", 0 }, { "FxSlot2EnableA", 0 },
            { "FxSlot2EnableB", 0 }, { "FxDelayEnableA", 0 }, { "FxDelayEnableB", 0 }, { "FxReverbEnableA", 0 },
            { "FxReverbEnableB", 0 }, { "ChorusDpth", 0 }, { "ChorusMode", 1 }, { "ChorusRate", 1 }, { "ChorusMix", 0 },
            { "PhaserDepth", 0 }, { "PhaserRate", 0.5f }, { "PhaserPoles", 0 }, { "PhaserSync", 0 }, { "PhaserCentre", 560 },
            { "PhaserRes", 0 }, { "PhaserMix", 0 }, { "DistDrive", 0 }, { "DistType", 0 }, { "DistTone", 0.5f }, { "DistMix", 0 },
            { "FilterFxCutoff", 1 }, { "FilterFxMode", 0 }, { "FilterFxResonance", 0 }, { "FilterFxKeyTrack", 0 },
            { "TremoloDepth", 0 }, { "TremoloWaveform", 0 }, { "TremoloSync", 0 }, { "TremoloRate", 0.49746835f },
            { "TremoloPhase", 0 }, { "CompressorAttack", 50 }, { "CompressorRelease", 100 }, { "CompressorRatio", 2 },
            { "CompressorThreshold", -6 }, { "CompressorGain", 0 }, { "CompressorMix", 0 }, { "DelayTimeL", 0.125f },
            { "DelayTimeR", 0.125f }, { "DelayModFreq", 0.1f }, { "DelayModDpth", 0 }, { "DelayHp", 0 }, { "DelayFb", 0 },
            { "DelayLevel", 0 }, { "DelaySync", 0 }, { "DelayXfeed", 0 }, { "ReverbPredelay", 0 }, { "ReverbSize", 0 },
            { "ReverbModFreq", 0.5f }, { "ReverbModDpth", 0 }, { "ReverbDecay", 0 }, { "ReverbFilter", 0 }, { "ReverbLevel", 0 },
        };
        for (const auto& [id, value] : defaults)
            values[id] = value;
    }

    // Hands out the address of the stored float, so later writes by the test show up without
    // another lookup. Map nodes stay put when entries are added, which keeps the address valid for
    // the life of the map.
    BlockValue findBlockValue (const juce::String& id) override
    {
        const auto found = values.find (id);
        if (found == values.end())
            return {};
        // The reader casts the untyped address back to float, so it has to change together with
        // the map's value type.
        return { &found->second, [] (const void* value) noexcept { return *static_cast<const float*> (value); } };
    }

    void setParameterValue (const juce::String& id, float plainValue) override
    {
        // Counts each call, even one with an unknown id that stores nothing. Writes through the
        // index operator are not counted.
        ++setCount;
        const auto found = values.find (id);
        if (found != values.end())
            found->second = plainValue;
    }

    // A ValueTree is a handle to shared data, so the returned copy and the member below see the
    // same properties.
    juce::ValueTree getInstanceSettings() override { return instanceSettings; }

    // at() throws on an unknown id, so a misspelt setting fails the test instead of silently
    // creating an unused entry.
    float& operator[] (const juce::String& id) { return values.at (id); }

    juce::ValueTree instanceSettings { "instanceSettings" };
    int setCount = 0;

private:
    std::map<juce::String, float> values;
};

// The arguments come in a different order from the fields: ProcessSpec wants the block size before
// the channel count. The default of 32 matches renderInBlocks(), and a test that renders larger
// blocks has to raise both.
inline juce::dsp::ProcessSpec makeSpec (double sampleRate, int channels = 2, int blockSize = 32)
{
    return { sampleRate, (juce::uint32) blockSize, (juce::uint32) channels };
}

/** Processes a whole buffer in sub-blocks of at most blockSize samples through a callable taking a
    ProcessContextReplacing. */
template <typename ProcessBlock>
void renderInBlocks (juce::AudioBuffer<float>& buffer, ProcessBlock&& processBlock, int blockSize = 32)
{
    const juce::ScopedNoDenormals noDenormals;
    juce::dsp::AudioBlock<float> whole (buffer);
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // The last block may be shorter: 7000 samples at 32 give 218 full blocks and one of 24.
        const auto length = std::min (blockSize, buffer.getNumSamples() - start);
        auto block = whole.getSubBlock ((size_t) start, (size_t) length);
        processBlock (juce::dsp::ProcessContextReplacing<float> (block));
    }
}

inline juce::AudioBuffer<float> makeSine (double sampleRate, double hz, int samples, float amplitude = 0.5f, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    // The phase is computed from n in double precision each time, so no error builds up over long
    // buffers. Every channel gets the same wave.
    for (int channel = 0; channel < channels; ++channel)
        for (int n = 0; n < samples; ++n)
            buffer.setSample (channel, n, amplitude * (float) std::sin (2.0 * std::numbers::pi * hz * n / sampleRate));
    return buffer;
}

inline juce::AudioBuffer<float> makeImpulse (int samples, int channels = 2, int position = 0)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    // A new AudioBuffer holds undefined samples, so without this the impulse would sit among
    // garbage.
    buffer.clear();
    for (int channel = 0; channel < channels; ++channel)
        buffer.setSample (channel, position, 1.0f);
    return buffer;
}

/** RMS of a channel over [start, start + length). */
inline double rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    double sum = 0.0;
    // The cast makes the product a double. Squaring a float of 1e-30 in single precision would
    // give zero and hide a faint remainder from the silence checks.
    for (int n = start; n < start + length; ++n)
        sum += (double) buffer.getSample (channel, n) * buffer.getSample (channel, n);
    // length must be above zero, as an empty range would give 0 / 0, which is NaN.
    return std::sqrt (sum / length);
}

/** Largest magnitude over all channels; also false when anything is NaN, infinite or denormal. */
inline bool isFiniteAndNormal (const juce::AudioBuffer<float>& buffer, float& peak)
{
    peak = 0.0f;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
        {
            const auto x = buffer.getSample (channel, n);
            // Exact zero is not subnormal, so silence passes. On failure peak covers only the
            // samples read before the bad one.
            if (! std::isfinite (x) || std::fpclassify (x) == FP_SUBNORMAL)
                return false;
            peak = std::max (peak, std::abs (x));
        }
    return true;
}

/** Index of the largest magnitude of a channel within [start, end). */
inline int peakIndex (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
{
    // The strict comparison keeps the earliest of equal peaks, and a silent range returns start
    // itself.
    int best = start;
    for (int n = start; n < end; ++n)
        if (std::abs (buffer.getSample (channel, n)) > std::abs (buffer.getSample (channel, best)))
            best = n;
    return best;
}
} // namespace osmira::dsp::test

namespace osmira::dsp::test
{
/** Range of every effect setting (plain values), for the extreme-value checks. */
struct SettingRange
{
    const char* id;
    float minimum, maximum;
};

// Tests write these ids through the index operator of FakeEffectParameters, so each one also needs
// a default there. Slot types and enable switches are left out, and tests set them separately.
inline constexpr SettingRange effectSettingRanges[] = {
    { "ChorusDpth", 0, 1 }, { "ChorusMode", 1, 4 }, { "ChorusRate", 0.1f, 3 }, { "ChorusMix", 0, 1 },
    { "PhaserDepth", 0, 1 }, { "PhaserRate", 0, 1 }, { "PhaserPoles", 0, 1 }, { "PhaserSync", 0, 1 },
    { "PhaserCentre", 300, 1000 }, { "PhaserRes", 0, 0.99f }, { "PhaserMix", 0, 1 },
    { "DistDrive", 0, 1 }, { "DistType", 0, 3 }, { "DistTone", 0, 1 }, { "DistMix", 0, 1 },
    { "FilterFxCutoff", 0, 1 }, { "FilterFxMode", 0, 3 }, { "FilterFxResonance", 0, 1 }, { "FilterFxKeyTrack", 0, 1 },
    { "TremoloDepth", 0, 1 }, { "TremoloWaveform", 0, 4 }, { "TremoloSync", 0, 1 }, { "TremoloRate", 0, 1 },
    { "TremoloPhase", 0, 1 },
    { "CompressorAttack", 1, 500 }, { "CompressorRelease", 5, 5000 }, { "CompressorRatio", 1, 20 },
    { "CompressorThreshold", -60, 0 }, { "CompressorGain", -10, 20 }, { "CompressorMix", 0, 1 },
    { "DelayTimeL", 0.125f, 4 }, { "DelayTimeR", 0.125f, 4 }, { "DelayModFreq", 0.05f, 7 }, { "DelayModDpth", 0, 1 },
    { "DelayHp", 0, 1 }, { "DelayFb", 0, 1 }, { "DelayLevel", 0, 1 }, { "DelaySync", 0, 1 }, { "DelayXfeed", 0, 1 },
    { "ReverbPredelay", 0, 1 }, { "ReverbSize", 0, 1 }, { "ReverbModFreq", 0.5f, 5 }, { "ReverbModDpth", 0, 1 },
    { "ReverbDecay", 0, 1 }, { "ReverbFilter", -1, 1 }, { "ReverbLevel", 0, 1 },
};

/** Runs a slot effect the way an enabled slot does, every block. */
template <typename Effect>
void processAsEnabledSlot (Effect& effect, juce::AudioBuffer<float>& buffer)
{
    renderInBlocks (buffer,
                    [&] (const auto& context)
                    {
                        effect.setBypassed (false);
                        // The mix is read again for each block and has to be set before process();
                        // a negative one counts as fully dry.
                        effect.setWetProportion (std::max (0.0f, effect.getMix()));
                        effect.process (context);
                    });
}

/** Mean interval between upward crossings of a level on a channel, from sample start on; also the
    position of the last crossing. */
inline double meanCrossingInterval (const juce::AudioBuffer<float>& buffer, int channel, float level, int start,
                                    int* lastCrossing = nullptr, int* crossings = nullptr)
{
    int first = -1, last = -1, count = 0;
    // Starts at 1 at the earliest because each step looks back at sample n - 1.
    for (int n = std::max (start, 1); n < buffer.getNumSamples(); ++n)
        if (buffer.getSample (channel, n - 1) < level && buffer.getSample (channel, n) >= level)
        {
            if (first < 0)
                first = n;
            last = n;
            ++count;
        }
    if (lastCrossing != nullptr)
        *lastCrossing = last;
    if (crossings != nullptr)
        *crossings = count;
    // A number of crossings encloses one interval fewer: crossings at 1000, 4000 and 7000 give
    // 6000 / 2 = 3000. With fewer than two there is no interval, and the result is 0.
    return count > 1 ? (double) (last - first) / (count - 1) : 0.0;
}
} // namespace osmira::dsp::test
