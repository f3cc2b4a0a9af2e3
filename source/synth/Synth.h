#pragma once

#include "HV_Shared_Lib/utils/AtomicWrapper.h"
#include "synth/MpeInstrument.h"
#include "utils/Enums.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_dsp/juce_dsp.h>

class GlobalTuningProvider;

namespace osmira::synth
{
/** One layer of the instrument. This version meets the processor's contract and renders silence;
    voices, modulation and effects come with the layer synthesizer. */
class Synth : public juce::Synthesiser
{
public:
    /** Message thread. Binds the atomic copies of "enableMpe", "voiceAllocationMode" and "soloedLayer". */
    Synth (juce::ValueTree& instanceSettings, juce::ValueTree& userSettings, Enums::Layer layer,
           GlobalTuningProvider& tuningProvider);
    ~Synth() override;

    /** Never concurrent with processBlock. spec.maximumBlockSize is the largest sub-block it will get. */
    virtual void prepareToPlay (const juce::dsp::ProcessSpec& spec);

    /** Audio thread: renders numSamples from startSample and adds them into the output, after the
        layer's effects and layer gain. midi holds positions relative to startSample. */
    virtual void processBlock (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi, int startSample, int numSamples);

    /** Stops every note and voice of the layer, whatever the channel; without tail-off it also
        resets voices and effects. Audio or message thread. */
    void allNotesOff (int midiChannel, bool allowTailOff) override;

    /** Audio thread, once per sub-block: the MPE instrument follows "enableMpe". */
    void applyMpeSetting();

    MpeInstrument& getMpeInstrument() noexcept { return mpeInstrument; }
    Enums::Layer getLayer() const noexcept { return layer; }

    /** Gain of the layer: 0 while the other layer is soloed. Audio thread. */
    bool isSilencedBySolo() const noexcept;

    const juce::dsp::ProcessSpec& getProcessSpec() const noexcept { return processSpec; }

private:
    Enums::Layer layer;
    GlobalTuningProvider& tuningProvider;
    MpeInstrument mpeInstrument;
    juce::dsp::ProcessSpec processSpec { 44100.0, 0, 0 };

    juce::CachedValue<halvane::AtomicWrapper<bool>> enableMpe;
    juce::CachedValue<halvane::AtomicWrapper<bool>> voiceAllocationMode;
    juce::CachedValue<halvane::AtomicWrapper<int>> soloedLayer;

    JUCE_DECLARE_NON_COPYABLE (Synth)
};
} // namespace osmira::synth
