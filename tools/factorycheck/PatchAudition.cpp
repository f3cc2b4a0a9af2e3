/*
 * Plays a phrase offline through its own plugin instance and gathers the stereo output block by
 * block. The constructor loads and prepares the processor, render() settles it before the first
 * event, and the destructor releases it.
 */
#include "PatchAudition.h"

#include "EventSchedule.h"
#include "LoadedSoundSettler.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace osmira::factorycheck
{
PatchAudition::PatchAudition (const juce::File& patch, AuditionPhrase phraseToPlay, double secondsToRender, double rate)
    : phrase (std::move (phraseToPlay)), seconds (secondsToRender), sampleRate (rate)
{
    auto instrument = std::make_unique<PluginProcessor>();
    // A failed load is only recorded; the processor is prepared either way, so the destructor can
    // release it unconditionally.
    loaded = instrument->getPatchManager().loadPatchFile (patch.getFullPathName());
    processor = std::move (instrument);

    // Prepared after the load, so the cross-modulation takes the patch's amounts at once.
    processor->setNonRealtime (true);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
}

PatchAudition::~PatchAudition()
{
    processor->releaseResources();
}

juce::MidiMessageSequence PatchAudition::createSequence() const
{
    juce::MidiMessageSequence sequence;
    // Timestamps are in seconds. Events at equal times keep the order they were added in, so the
    // release-first rule below relies on notes listed by start time.
    for (const auto& note : phrase.getNotes())
    {
        sequence.addEvent (juce::MidiMessage::noteOn (1, note.note, note.velocity).withTimeStamp (note.start));
        sequence.addEvent (juce::MidiMessage::noteOff (1, note.note).withTimeStamp (note.getEnd()));
    }

    // A key let go and struck again at the same moment is let go first.
    sequence.sort();
    return sequence;
}

juce::AudioBuffer<float> PatchAudition::render()
{
    const auto totalSamples = (int) std::ceil (seconds * sampleRate);
    juce::AudioBuffer<float> output (2, totalSamples);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    // Settling gets the scratch block, not output, so nothing it plays ends up in the result.
    LoadedSoundSettler::settle (*processor, block, midi, sampleRate);

    EventSchedule schedule (createSequence(), sampleRate);

    for (int position = 0; position < totalSamples; position += blockSize)
    {
        // The last block may be short: 2.5 s at 48 kHz is 120000 samples, or 234 full blocks and
        // one of 192.
        const auto numSamples = std::min (blockSize, totalSamples - position);
        midi.clear();
        schedule.addBlock (midi, position, numSamples);

        block.clear();
        // Refers to block's memory without copying, so the processor sees just numSamples samples
        // and writes where the copy below reads.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, numSamples);
        processor->processBlock (view, midi);

        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, position, view, channel, 0, numSamples);
    }

    return output;
}
} // namespace osmira::factorycheck
