#include "effects/EffectChain.h"

#include <cmath>

namespace osmira::dsp
{
EffectChain::SlotEffects::SlotEffects (EffectParameterSource& parameters, DawSyncHandler& tempoSource)
    : chorus (parameters),
      phaser (parameters, tempoSource),
      filterFx (parameters),
      distortion (parameters),
      compressor (parameters),
      tremolo (parameters, tempoSource)
{
}

MasterFxBase* EffectChain::SlotEffects::get (int type) noexcept
{
    switch ((SlotType) type)
    {
        case SlotType::chorus:
            return &chorus;
        case SlotType::phaser:
            return &phaser;
        case SlotType::distortion:
            return &distortion;
        case SlotType::filter:
            return &filterFx;
        case SlotType::tremolo:
            return &tremolo;
        case SlotType::compressor:
            return &compressor;
        case SlotType::none:
            break;
    }
    return nullptr;
}

SilenceGate* EffectChain::SlotEffects::getGate (int type) noexcept
{
    switch ((SlotType) type)
    {
        case SlotType::chorus:
            return &chorusGate;
        case SlotType::distortion:
            return &distortionGate;
        case SlotType::filter:
            return &filterGate;
        case SlotType::phaser:
        case SlotType::tremolo:
        case SlotType::compressor:
        case SlotType::none:
            break;
    }
    return nullptr;
}

EffectChain::EffectChain (Parameters& parameters, DawSyncHandler& tempoSource, int layer)
    : EffectChain (std::make_unique<ParametersEffectSource> (parameters), tempoSource, layer)
{
}

EffectChain::EffectChain (std::unique_ptr<EffectParameterSource> source, DawSyncHandler& tempoSource, int layer)
    : EffectChain (*source, tempoSource, layer)
{
    ownedSource = std::move (source);
}

EffectChain::EffectChain (EffectParameterSource& parameters, DawSyncHandler& tempoSource, int layer)
    : slot1 (parameters, tempoSource),
      slot2 (parameters, tempoSource),
      delay (parameters, tempoSource),
      reverb (parameters)
{
    const juce::String suffix = layer == 2 ? "B" : "A";
    slot1Type.bind (parameters, "FxSlot1", ParameterBinding::Kind::integer);
    slot2Type.bind (parameters, "FxSlot2", ParameterBinding::Kind::integer);
    slot1Enable.bind (parameters, "FxSlot1Enable" + suffix, ParameterBinding::Kind::toggle);
    slot2Enable.bind (parameters, "FxSlot2Enable" + suffix, ParameterBinding::Kind::toggle);
    delayEnable.bind (parameters, "FxDelayEnable" + suffix, ParameterBinding::Kind::toggle);
    reverbEnable.bind (parameters, "FxReverbEnable" + suffix, ParameterBinding::Kind::toggle);

    // A send starts switched off (silent level); the first block switches it on with a fade-in.
    delay.setBypassed (true);
    reverb.setBypassed (true);
}

void EffectChain::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (auto* slot : { &slot1, &slot2 })
        for (int type = 1; type <= 6; ++type)
            slot->get (type)->prepare (spec);
    delay.prepare (spec);
    reverb.prepare (spec);
    maximumBlockSize = (int) spec.maximumBlockSize;

    // Tails: the slot effects' delays and filters ring for well under 0.1 s; the reverb holds sound for at
    // most its longest pre-delay and line (1 s each); the delay's tail follows its time, block by block.
    const auto slotTail = (int) std::ceil (0.1 * spec.sampleRate);
    for (auto* slot : { &slot1, &slot2 })
        for (auto* gate : { &slot->chorusGate, &slot->distortionGate, &slot->filterGate })
            gate->setTail (slotTail);
    reverbGate.setTail ((int) std::ceil (2.0 * spec.sampleRate));
    delayGate.setTail (delay.getTailSamples());
    delayTailKnown = false;
    markAllCleared();
}

void EffectChain::markAllCleared() noexcept
{
    for (auto* slot : { &slot1, &slot2 })
        for (auto* gate : { &slot->chorusGate, &slot->distortionGate, &slot->filterGate })
            gate->markCleared();
    delayGate.markCleared();
    reverbGate.markCleared();
}

bool EffectChain::isSlotEffectAsleep (int slot, int type) const noexcept
{
    auto* gate = const_cast<SlotEffects&> (slot == 0 ? slot1 : slot2).getGate (type);
    return gate != nullptr && gate->isAsleep();
}

void EffectChain::reset()
{
    // The phaser runs on through a layer reset.
    for (auto* slot : { &slot1, &slot2 })
    {
        slot->chorus.reset();
        slot->distortion.reset();
        slot->filterFx.reset();
        slot->tremolo.reset();
        slot->compressor.reset();
    }
    delay.reset();
    reverb.reset();
    delayTailKnown = false;
    markAllCleared();
}

void EffectChain::setKeyTrackNote (int note) noexcept
{
    slot1.filterFx.setKeyTrackNote (note);
    slot2.filterFx.setKeyTrackNote (note);
}

MasterFxBase* EffectChain::getSlotEffect (int slot, int type) noexcept
{
    return (slot == 0 ? slot1 : slot2).get (type);
}

bool EffectChain::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (maximumBlockSize <= 0) // not prepared: the samples pass as they are
        return numSamples <= 0 || SilenceGate::isSilent (juce::dsp::AudioBlock<float> (buffer).getSubBlock ((size_t) startSample, (size_t) numSamples));

    auto silent = true;
    for (int done = 0; done < numSamples; done += maximumBlockSize)
    {
        const auto n = std::min (maximumBlockSize, numSamples - done);
        auto block = juce::dsp::AudioBlock<float> (buffer).getSubBlock ((size_t) (startSample + done), (size_t) n);
        juce::dsp::ProcessContextReplacing<float> context (block);
        silent = processEffects (context) && silent;
    }
    return silent;
}

bool EffectChain::processEffects (const juce::dsp::ProcessContextReplacing<float>& context)
{
    const juce::ScopedNoDenormals noDenormals;

    // Whether the block is exactly silent is carried from effect to effect: a skipped one leaves it.
    auto silent = SilenceGate::isSilent (context.getOutputBlock());
    silent = processSlotEffect (slot1, slot1Type.getIntValue(), slot1Enable.getFlag(), context, silent);
    silent = processSlotEffect (slot2, slot2Type.getIntValue(), slot2Enable.getFlag(), context, silent);
    const auto& block = context.getOutputBlock();

    const auto delayWasBypassed = delay.isBypassed();
    processSend (delay, delayGate, delayEnable.getFlag());
    if (delay.isBypassed() != delayWasBypassed)
        delayTailKnown = false; // switched: its lines may have been cleared

    // The tail follows the lines' times and positions, which move only when the delay runs or a setting
    // is handed on; a sleeping delay keeps the one it had.
    const auto deliveries = ParameterBinding::getDeliveryCount();
    if (! delayTailKnown || deliveries != delayTailDeliveries)
    {
        delayTail = delay.getTailSamples();
        delayTailDeliveries = deliveries;
        delayTailKnown = true;
    }
    delayGate.setTail (delayTail);

    if (delayGate.shouldSkip (silent, ! delay.isLevelRamping()))
    {
        delay.followParameters();
    }
    else
    {
        const auto delayHeldNoSound = delayGate.holdsNoSound();
        delay.process (context);
        SilenceGate::silenceOutput (silent, delayHeldNoSound, block);
        delayTailKnown = false;
        silent = delayGate.afterProcess (silent, block);
    }

    processSend (reverb, reverbGate, reverbEnable.getFlag());
    if (! reverbGate.shouldSkip (silent, ! reverb.isLevelRamping()))
    {
        const auto reverbHeldNoSound = reverbGate.holdsNoSound();
        reverb.process (context);
        SilenceGate::silenceOutput (silent, reverbHeldNoSound, block);
        silent = reverbGate.afterProcess (silent, block);
    }
    return silent;
}

void EffectChain::processSend (AuxFxBase& effect, SilenceGate& gate, bool enabled)
{
    if (effect.isBypassed() == ! enabled)
        return;
    effect.setBypassed (! enabled);
    if (enabled)
    {
        effect.reset(); // lines cleared before the first block, level ramps up from 0
        gate.markCleared();
    }
    effect.setLevelTarget (enabled ? effect.getLevel() : 0.0f);
}

bool EffectChain::processSlotEffect (SlotEffects& slot, int type, bool enabled,
                                     const juce::dsp::ProcessContextReplacing<float>& context, bool inputSilent)
{
    auto* effect = slot.get (type);
    if (effect == nullptr)
        return inputSilent;

    effect->setBypassed (! enabled);

    // The mixer's glides restart only on a new target, so setting the same proportion again changes
    // nothing; skipping it saves recomputing the mixer's gains every block.
    const auto wet = enabled ? std::max (0.0f, effect->getMix()) : 0.0f;
    if (juce::jlimit (0.0f, 1.0f, wet) != effect->getWetProportion())
        effect->setWetProportion (wet);

    const auto& block = context.getOutputBlock();
    auto* gate = slot.getGate (type);
    if (gate == nullptr)
    {
        effect->process (context);
        return SilenceGate::isSilent (block);
    }

    if (gate->shouldSkip (inputSilent, effect->isMixerSettled()))
        return inputSilent;

    // Awake only for a glide (the switch-on fade, a mix change): its denormal guards and filters would
    // leave traces far below -120 dBFS that keep every effect after it awake.
    const auto heldNoSound = gate->holdsNoSound();
    effect->process (context);
    SilenceGate::silenceOutput (inputSilent, heldNoSound, block);
    return gate->afterProcess (inputSilent, block);
}
} // namespace osmira::dsp
