/*
 * Multiplies the block by a slow gain curve. Each process call first reads the bindings and turns
 * the rate into a step through a 65536-entry table; per sample the phase advances, the channels
 * read the table at their own offsets, and followers smooth the readings into gains. A tempo
 * change reaches the step through the same setRate.
 */
#include "effects/Tremolo.h"

#include "HV_Shared_Lib/dsp/Wavetables.h"
#include "utils/SyncDivisions.h"

#include <cmath>
#include <numbers>

namespace osmira::dsp
{
namespace
{
constexpr double minimumTempo = 1.0; // guards the division; the tempo handler accepts no less
} // namespace

Tremolo::Tremolo (EffectParameterSource& parameters, DawSyncHandler& tempoHandler)
    : tempoSource (tempoHandler)
{
    halvane::Wavetables::getShared(); // built here, never on the audio thread
    waveformBinding.bind (parameters, "TremoloWaveform", ParameterBinding::Kind::integer);
    rate.bind (parameters, "TremoloRate");
    sync.bind (parameters, "TremoloSync", ParameterBinding::Kind::toggle);
    depthBinding.bind (parameters, "TremoloDepth");
    phaseBinding.bind (parameters, "TremoloPhase");
    tempoSource.addListener (this);
    setMix (1.0f);
}

Tremolo::~Tremolo()
{
    tempoSource.removeListener (this);
}

double Tremolo::cycleSeconds (float value, bool synced, double bpm) noexcept
{
    if (synced)
    {
        const auto& divisions = utils::scaling::fx::getSyncDivisions();
        // Value 0.5 picks index 8. An index outside the list gives zero beats and thus a cycle of
        // 0 s; one beat at 120 bpm lasts 60 / 120 = 0.5 s.
        const auto index = (int) std::floor (16.0f * value);
        const auto beats = index >= 0 && index < divisions.size() ? (double) divisions[index] : 0.0;
        return 60.0 / std::max (bpm, minimumTempo) * beats;
    }
    // Squaring gives finer control at slow rates: 0 gives 10 s, 0.5 gives 1 / 2.575 = 0.39 s, and
    // 1 gives 0.1 s.
    return 1.0 / (0.1 + 9.9 * (double) value * value);
}

void Tremolo::setRate (float value, bool synced, bool force)
{
    // force is for callers whose value is unchanged while the tempo or sample rate behind the step
    // may differ.
    if (synced == lastSync && halvane::approximatelyEqual (value, lastRate) && ! force)
        return;
    lastRate = value;
    lastSync = synced;
    cycleLength = cycleSeconds (value, synced, tempo.load());
    // A 1 s cycle at 48 kHz steps 65536 / 48000 = 1.37 entries. The minimum of one sample keeps
    // the step within tableSize, so a single subtraction in process wraps the phase; a zero-length
    // cycle leaves the phase where it was.
    phaseIncrement = tableSize / std::max (cycleLength * sampleRate, 1.0);
}

void Tremolo::tempoChanged (double bpm)
{
    juce::ignoreUnused (bpm); // the base stored it in tempo
    setRate (lastRate, lastSync, true);
}

void Tremolo::prepare (const juce::dsp::ProcessSpec& spec)
{
    MasterFxBase::prepare (spec);
    // The followers smooth over about 2.5 ms, which rounds off the jumps of the square and ramp:
    // 120 samples at 48 kHz give 1 / 120.
    const auto followerCoefficient = 1.0f / (float) std::max (1.0, std::floor (spec.sampleRate * 0.0025));
    followers.assign (spec.numChannels, Follower { 0.0f, followerCoefficient });
    phase = 0.0;

    // Current settings at once (a default equal to a start value still applies).
    for (auto* binding : { &waveformBinding, &rate, &sync, &depthBinding, &phaseBinding })
        binding->update();
    waveform = waveformBinding.getIntValue();
    setRate (rate.getValue(), sync.getFlag(), true);
    depth.setTarget (depthBinding.getValue());
    phaseOffset.setTarget (phaseBinding.getValue());
    const auto rampLength = (int) std::floor (spec.sampleRate * 0.001);
    depth.reset (rampLength);
    phaseOffset.reset (rampLength);
}

void Tremolo::updateSettings()
{
    for (auto* binding : { &waveformBinding, &rate, &sync, &depthBinding, &phaseBinding })
        binding->update();
    waveform = waveformBinding.getIntValue();
    setRate (rate.getValue(), sync.getFlag(), false);
    depth.setTarget (depthBinding.getValue());
    phaseOffset.setTarget (phaseBinding.getValue());
}

float Tremolo::readWave (int shape, int index) const noexcept
{
    const auto& tables = halvane::Wavetables::getShared();
    switch (shape)
    {
        case 0:
            return tables.getSine()[index];
        case 1:
            return -tables.getTriangle()[index]; // -1 rising to +1 at the half
        case 2:
            return tables.getRamp()[index];
        case 3:
            return -tables.getRamp()[index];
        case 4:
            return tables.getSquare()[index];
        default:
            return 0.0f;
    }
}

void Tremolo::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    updateSettings();

    auto& block = context.getOutputBlock();
    const auto samples = (int) block.getNumSamples();
    // The ramps move on while bypassed, but the phase and the followers stand still until
    // processing resumes.
    if (isBypassed() && isMixerSettled())
    {
        depth.skip (samples);
        phaseOffset.skip (samples);
        return;
    }

    pushDrySamples (block);

    const auto channels = std::min (block.getNumChannels(), followers.size());
    for (int i = 0; i < samples; ++i)
    {
        const auto offset = (double) phaseOffset.getNextValue();
        phase += std::max (phaseIncrement, 0.0);
        if (phase >= tableSize)
            phase -= tableSize;

        const auto d = depth.getNextValue();
        for (size_t channel = 0; channel < channels; ++channel)
        {
            auto position = offset * tableSize * (double) channel + phase;
            // A loop, because later channels can be more than one cycle ahead: offset 0.75 puts
            // channel 2 at 1.5 cycles plus the phase.
            while (position >= tableSize)
                position -= tableSize;
            const auto wave = readWave (waveform, (int) position);
            auto& follower = followers[channel];
            if (! halvane::approximatelyEqual (wave, follower.current))
                follower.current += (wave - follower.current) * follower.coefficient;

            auto* data = block.getChannelPointer (channel);
            // Maps the follower from -1..1 to 0..1 and weights it by depth: at d = 0.5 the gain
            // runs from 0.5 to 1, and at d = 0 it stays 1.
            data[i] *= 1.0f - d + d * (follower.current + 1.0f) * 0.5f;
        }
    }

    mixWetSamples (block);
}
} // namespace osmira::dsp
