#include "LoadedSoundSettler.h"

#include "processor/PluginProcessor.h"

void LoadedSoundSettler::settle (juce::AudioProcessor& processor, juce::AudioBuffer<float>& block, juce::MidiBuffer& midi,
                                 double sampleRate)
{
    constexpr double minimumSeconds = 0.1; // the parameters' smoothing
    constexpr double maximumSeconds = 5.0;
    auto* instrument = dynamic_cast<PluginProcessor*> (&processor);

    const auto layersOpen = [instrument]
    {
        if (instrument == nullptr)
            return true;

        for (const auto layer : { osmira::Enums::layerA, osmira::Enums::layerB })
            if (instrument->getSynth (layer).getLayerFade().getState() != osmira::synth::LayerFade::open)
                return false;
        return true;
    };

    midi.clear();
    for (double seconds = 0.0; seconds < maximumSeconds; seconds += block.getNumSamples() / sampleRate)
    {
        if (seconds >= minimumSeconds && layersOpen())
            break;

        block.clear();
        processor.processBlock (block, midi);
    }
}
