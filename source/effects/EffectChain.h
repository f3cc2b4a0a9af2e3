#pragma once

#include "effects/Chorus.h"
#include "effects/Compressor.h"
#include "effects/Delay.h"
#include "effects/Distortion.h"
#include "effects/FilterFx.h"
#include "effects/ParametersEffectSource.h"
#include "effects/PhaserFx.h"
#include "effects/Reverb.h"
#include "effects/SilenceGate.h"
#include "effects/Tremolo.h"

#include <memory>

namespace osmira::dsp
{
/** One layer's effects, processed in place at the end of each sub-block: slot 1, slot 2 (each any of the
    six slot effects or none), Delay, Reverb. Every effect setting and both slot types are shared by the
    two layers; only the four on/off switches are per layer. Each chain owns one instance of every
    effect per slot, all built at construction, so switching a slot type never constructs anything, and
    the same type in both slots runs two independent instances (one shared instance run twice per block
    would restart its filters from the other pass's state and can run away).
    Construction on the message thread; prepare and reset while the layer is prepared or reset; process
    on the audio thread. */
class EffectChain
{
public:
    enum class SlotType
    {
        none = 0,
        chorus = 1,
        phaser = 2,
        distortion = 3,
        filter = 4,
        tremolo = 5,
        compressor = 6
    };

    /** layer: 1 = layer A, 2 = layer B (chooses the per-layer switches). The source outlives the chain. */
    EffectChain (EffectParameterSource& parameters, DawSyncHandler& tempoSource, int layer);

    /** The same on the instrument's parameter model, which outlives the chain. */
    EffectChain (Parameters& parameters, DawSyncHandler& tempoSource, int layer);

    /** Prepares every effect, whatever is selected. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** The layer reset: chorus, distortion, filter state, tremolo position, compressor envelopes, Delay and
        Reverb (the phaser runs on). */
    void reset();

    /** Audio thread: runs the chain in place on numSamples samples of the buffer from startSample; true
        when those samples are exactly silent afterwards. More samples than prepared for are processed
        in pieces of the prepared size. */
    bool process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    /** Audio thread: the chain on a block in place; true when the block is exactly silent afterwards. */
    bool processEffects (const juce::dsp::ProcessContextReplacing<float>& context);

    /** Audio thread: the layer's latest note-on, for the filter effect's key tracking. */
    void setKeyTrackNote (int note) noexcept;

    /** Any thread: while set, a changed reverb preset choice applies nothing (host-state restore). */
    void setReverbLoading (bool isLoading) noexcept { reverb.setLoading (isLoading); }

    /** The effect object of a slot (0 or 1) for a type (null for none and unknown types). */
    MasterFxBase* getSlotEffect (int slot, int type) noexcept;

    /** Whether an effect sleeps through silence at the moment (see SilenceGate); for tests and meters. */
    bool isSlotEffectAsleep (int slot, int type) const noexcept;
    bool isDelayAsleep() const noexcept { return delayGate.isAsleep(); }
    bool isReverbAsleep() const noexcept { return reverbGate.isAsleep(); }

    Delay& getDelay() noexcept { return delay; }
    Reverb& getReverb() noexcept { return reverb; }

private:
    /** The six selectable effects of one slot, in construction order. */
    struct SlotEffects
    {
        SlotEffects (EffectParameterSource& parameters, DawSyncHandler& tempoSource);
        MasterFxBase* get (int type) noexcept;

        /** The gate of a type that may sleep through silence (chorus, distortion, filter); null for the
            others, whose movement (phaser and tremolo sweeps, compressor envelope) runs on through silence. */
        SilenceGate* getGate (int type) noexcept;

        osmira::dsp::Chorus chorus;
        PhaserFx phaser;
        FilterFx filterFx;
        Distortion distortion;
        Compressor compressor;
        Tremolo tremolo;
        SilenceGate chorusGate, distortionGate, filterGate;
    };

    /** Runs a slot's effect unless it sleeps; returns whether the block is exactly silent afterwards. */
    bool processSlotEffect (SlotEffects& slot, int type, bool enabled, const juce::dsp::ProcessContextReplacing<float>& context,
                            bool inputSilent);
    static void processSend (AuxFxBase& effect, SilenceGate& gate, bool enabled);
    void markAllCleared() noexcept;

    EffectChain (std::unique_ptr<EffectParameterSource> ownedSource, DawSyncHandler& tempoSource, int layer);

    std::unique_ptr<EffectParameterSource> ownedSource; // the model's adapter, when built from the model
    SlotEffects slot1, slot2;
    Delay delay;
    Reverb reverb;
    SilenceGate delayGate, reverbGate;
    int maximumBlockSize = 0;              // the longest piece the effects are prepared for
    int delayTail = 0;                     // the delay's tail as last computed
    std::uint64_t delayTailDeliveries = 0; // ParameterBinding's delivery count then
    bool delayTailKnown = false;

    ParameterBinding slot1Type, slot2Type, slot1Enable, slot2Enable, delayEnable, reverbEnable;
};
} // namespace osmira::dsp
