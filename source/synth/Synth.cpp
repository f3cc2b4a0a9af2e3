#include "Synth.h"

#include "processor/GlobalTuningProvider.h"

namespace osmira::synth
{
Synth::Synth (juce::ValueTree& instanceSettings, juce::ValueTree& userSettings, Enums::Layer layerNumber,
              GlobalTuningProvider& provider)
    : layer (layerNumber), tuningProvider (provider)
{
    enableMpe.referTo (instanceSettings, "enableMpe", nullptr, false);
    voiceAllocationMode.referTo (userSettings, "voiceAllocationMode", nullptr, false);
    soloedLayer.referTo (instanceSettings, "soloedLayer", nullptr, 0);
}

Synth::~Synth() = default;

void Synth::prepareToPlay (const juce::dsp::ProcessSpec& spec)
{
    processSpec = spec;
    setCurrentPlaybackSampleRate (spec.sampleRate);
}

void Synth::processBlock (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi, int startSample, int numSamples)
{
    jassert (numSamples <= (int) processSpec.maximumBlockSize);
    juce::ignoreUnused (output, midi, startSample, numSamples);
}

void Synth::allNotesOff (int midiChannel, bool allowTailOff)
{
    juce::Synthesiser::allNotesOff (midiChannel, allowTailOff);
    mpeInstrument.releaseAllNotes();
}

void Synth::applyMpeSetting()
{
    mpeInstrument.setMpeEnabled (enableMpe.get().get());
}

bool Synth::isSilencedBySolo() const noexcept
{
    const auto solo = soloedLayer.get().get();
    return solo != 0 && solo != (int) layer;
}
} // namespace osmira::synth
