/*
 * Turns the seven bound parameters and the host tempo into one settings struct, then runs a phaser
 * core per channel in place. Both cores hold a reference to that struct, so what updateSettings
 * writes at the top of a block is what they read later in it. The dry copy is taken before the
 * cores overwrite the block and is blended back at the end.
 */
#include "effects/PhaserFx.h"

#include "utils/SyncDivisions.h"

#include <cmath>

namespace osmira::dsp
{
PhaserFx::PhaserFx (EffectParameterSource& parameters, DawSyncHandler& tempoHandler)
    : tempoSource (tempoHandler)
{
    using Kind = ParameterBinding::Kind;
    depth.bind (parameters, "PhaserDepth");
    poles.bind (parameters, "PhaserPoles", Kind::integer);
    centre.bind (parameters, "PhaserCentre");
    res.bind (parameters, "PhaserRes");
    sync.bind (parameters, "PhaserSync", Kind::integer);
    rate.bind (parameters, "PhaserRate");
    mixBinding.bind (parameters, "PhaserMix");
    tempoSource.addListener (this);
    updateSettings();
    setMix (1.0f);
}

PhaserFx::~PhaserFx()
{
    tempoSource.removeListener (this);
}

float PhaserFx::getRateFromValue (float value, bool synced) noexcept
{
    if (! synced)
        return 0.1f + 4.9f * value;
    const auto& divisions = utils::scaling::fx::getPhaserSyncDivisions();
    // A tie goes to the even index: 0.25 gives 2.5 and so entry 2, 0.75 gives 7.5 and so entry 8.
    const auto index = (int) std::nearbyint (10.0f * value); // round half to even
    return index >= 0 && index < divisions.size() ? divisions[index] : 0.0f;
}

void PhaserFx::updateSettings()
{
    for (auto* binding : { &depth, &poles, &centre, &res, &sync, &rate, &mixBinding })
        binding->update();

    settings.depth = depth.getValue();
    settings.poles = poles.getIntValue() != 0;
    settings.centre = centre.getValue();
    settings.res = res.getValue();
    settings.mix = mixBinding.getValue();

    if (sync.getIntValue() != 0)
    {
        const auto beats = getRateFromValue (rate.getValue(), true);
        const auto bpm = (float) std::max (tempo.load(), DawSyncHandler::minimumTempo);
        // Beats become seconds, then Hz: 4 beats at 120 bpm last 2 s, so the rate is 0.5 Hz. A
        // length of 0 gives rate 0 instead of a division by zero.
        settings.rate = beats > 0.0f ? 1.0f / ((60.0f / bpm) * beats) : 0.0f;
    }
    else
    {
        settings.rate = getRateFromValue (rate.getValue(), false);
    }
}

void PhaserFx::prepare (const juce::dsp::ProcessSpec& spec)
{
    MasterFxBase::prepare (spec);
    left.setSampleRate ((float) spec.sampleRate);
    right.setSampleRate ((float) spec.sampleRate);
}

void PhaserFx::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    updateSettings();

    // Bypass alone does not stop the cores: they run on until the mixer has settled, so the blend
    // can finish moving.
    if (isBypassed() && isMixerSettled())
        return;

    auto& block = context.getOutputBlock();
    pushDrySamples (block);
    const auto samples = (int) block.getNumSamples();
    left.process (block.getChannelPointer (0), block.getChannelPointer (0), samples);
    if (block.getNumChannels() >= 2)
        right.process (block.getChannelPointer (1), block.getChannelPointer (1), samples);
    mixWetSamples (block);
}
} // namespace osmira::dsp
