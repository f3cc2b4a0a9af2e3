#pragma once

#include "../parameters/ParameterModelFixture.h"
#include "parameters/XmoddedParameterBase.h"
#include "processor/GlobalTuningProvider.h"
#include "synth/Synth.h"

#include <functional>
#include <memory>
#include <vector>

namespace osmira::test
{
using osmira::synth::Synth;

constexpr int blockSize = 32;

/** One layer on its own parameter model, rendered in sub-blocks of 32 samples as the processor does:
    the change queue is drained before every sub-block. */
class LayerRig
{
public:
    using Setup = std::function<void (osmira::test::ParameterModel&)>;

    explicit LayerRig (double rate = 48000.0, osmira::Enums::Layer layerToUse = osmira::Enums::layerA, const Setup& beforeLayer = {})
        : sampleRate (rate), layer (layerToUse), synthPointer (createLayer (beforeLayer)), synth (*synthPointer)
    {
        synth.prepareToPlay ({ rate, (juce::uint32) blockSize, 2 });

        // The default sound mixes in noise; pitch and level measurements want the oscillators alone.
        set ("MixerNoiseLevel", 0.0f);
    }

    ~LayerRig() { synthPointer.reset(); }

    /** Sets a plain value of this layer's parameter; smoothed values arrive at once. */
    void set (const juce::String& id, float plainValue)
    {
        model.set (id, plainValue, (int) layer);
        prepareParameters();
    }

    void noteOn (int note, int channel = 1) { pending.addEvent (juce::MidiMessage::noteOn (channel, note, 0.8f), 0); }
    void noteOff (int note, int channel = 1) { pending.addEvent (juce::MidiMessage::noteOff (channel, note, 0.5f), 0); }
    void controller (int number, int value) { pending.addEvent (juce::MidiMessage::controllerEvent (1, number, value), 0); }
    /** Any event, at the start of the next rendered block. */
    void event (const juce::MidiMessage& message) { pending.addEvent (message, 0); }

    /** Renders numSamples (whole sub-blocks of subBlock samples, at most the prepared 32) with the
        pending events at the start; returns the left channel. */
    std::vector<float> render (int numSamples, int subBlock = blockSize)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize ((size_t) Synth::getRequiredMidiBufferBytes (blockSize));

        for (int done = 0; done < numSamples; done += subBlock)
        {
            buffer.clear();
            midi.clear();
            midi.addEvents (pending, 0, subBlock, 0);
            pending.clear();
            synth.applyMpeSetting(); // the processor applies "enableMpe" at every sub-block
            model.parameters.processChangedParameters (subBlock);
            synth.processBlock (buffer, midi, 0, subBlock);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + subBlock);
        }
        return out;
    }

    int playingNote (int voice) { return synth.getLayerVoice (voice).getCurrentlyPlayingNote(); }

    double sampleRate;
    osmira::Enums::Layer layer;
    osmira::test::ParameterModel model;
    juce::ValueTree& instanceSettings = model.instanceSettings;
    GlobalTuningProvider tuning;
    std::unique_ptr<Synth> synthPointer;
    Synth& synth;
    juce::MidiBuffer pending;

private:
    std::unique_ptr<Synth> createLayer (const Setup& beforeLayer)
    {
        if (beforeLayer)
            beforeLayer (model);
        return std::make_unique<Synth> (model.parameters, model.instanceSettings, model.userSettings, layer, tuning, model.tempo);
    }

    void prepareParameters()
    {
        model.parameters.prepareToPlay (sampleRate, [this] (int forLayer, osmira::XmoddedParameterBase& listener)
        {
            if (forLayer == (int) layer)
                for (int i = 0; i < Synth::numVoices; ++i)
                    synth.getLayerVoice (i).addListener (&listener);
        });
    }
};

} // namespace osmira::test
