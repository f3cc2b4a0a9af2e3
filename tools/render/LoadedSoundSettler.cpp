/*
 * Feeds cleared blocks through the processor in steps of about 10 ms and looks at both layers'
 * fades between steps. It stops once the minimum time has passed and both are open, or at the
 * maximum time regardless.
 */
#include "LoadedSoundSettler.h"

#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

void LoadedSoundSettler::settle (juce::AudioProcessor& processor, juce::AudioBuffer<float>& block, juce::MidiBuffer& midi,
                                 double sampleRate)
{
    constexpr double minimumSeconds = 0.1; // the parameters' smoothing
    constexpr double maximumSeconds = 5.0;
    auto* instrument = dynamic_cast<PluginProcessor*> (&processor);

    const auto layersOpen = [instrument]
    {
        // Without layers to ask, only the minimum time counts.
        if (instrument == nullptr)
            return true;

        for (const auto layer : { osmira::Enums::layerA, osmira::Enums::layerB })
            if (instrument->getSynth (layer).getLayerFade().getState() != osmira::synth::LayerFade::open)
                return false;
        return true;
    };

    // Looks every 10 ms of audio whatever the block size, so every block size settles for the same
    // number of samples.
    const auto step = std::max (1, (int) std::lround (0.01 * sampleRate));

    for (juce::int64 done = 0; done < (juce::int64) (maximumSeconds * sampleRate); done += step)
    {
        if ((double) done >= minimumSeconds * sampleRate && layersOpen())
            break;

        for (int inStep = 0; inStep < step;)
        {
            // At 48000 Hz a step is 480 samples: a 256-sample block runs as 256 and then 224, a
            // 512-sample block as one call of 480.
            const auto numSamples = std::min (block.getNumSamples(), step - inStep);
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), numSamples);
            // The view shares the block's memory, which still holds the previous call's output.
            view.clear();
            midi.clear();
            processor.processBlock (view, midi);
            inStep += numSamples;
        }
    }
}
