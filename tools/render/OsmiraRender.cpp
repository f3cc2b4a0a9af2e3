// Renders the instrument offline: MIDI in, WAV out, with the time spent in processBlock.

#include "RenderOptions.h"

#include "processor/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cstdio>

namespace
{
juce::MidiMessageSequence buildSequence (const RenderOptions& options, juce::String& error)
{
    juce::MidiMessageSequence sequence;

    if (options.midiFile != juce::File())
    {
        juce::FileInputStream stream (options.midiFile);
        juce::MidiFile file;

        if (! stream.openedOk() || ! file.readFrom (stream))
        {
            error = "cannot read MIDI file " + options.midiFile.getFullPathName();
            return {};
        }

        file.convertTimestampTicksToSeconds();

        for (int track = 0; track < file.getNumTracks(); ++track)
            sequence.addSequence (*file.getTrack (track), 0.0);
    }

    for (const auto& note : options.notes)
    {
        sequence.addEvent (juce::MidiMessage::noteOn (note.channel, note.noteNumber, note.velocity).withTimeStamp (note.startSeconds));
        sequence.addEvent (juce::MidiMessage::noteOff (note.channel, note.noteNumber).withTimeStamp (note.startSeconds + note.lengthSeconds));
    }

    sequence.sort();
    sequence.updateMatchedPairs();
    return sequence;
}

juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() == id)
            return ranged;

    return nullptr;
}

void listParameters (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto id = [parameter]() -> juce::String
        {
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                return withId->getParameterID();
            return juce::String (parameter->getParameterIndex());
        }();

        std::printf ("%s\t%s\t%s\n", id.toRawUTF8(), parameter->getName (128).toRawUTF8(),
                     parameter->getText (parameter->getDefaultValue(), 128).toRawUTF8());
    }
}

int run (const juce::StringArray& args)
{
    juce::String error;
    const auto parsed = RenderOptions::parse (args, error);

    if (! parsed)
    {
        std::fprintf (stderr, "osmira-render: %s\n%s", error.toRawUTF8(), RenderOptions::getUsage().toRawUTF8());
        return 2;
    }

    const auto& options = *parsed;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    if (options.listParameters)
    {
        listParameters (*processor);
        return 0;
    }

    auto layout = processor->getBusesLayout();
    layout.outputBuses.getReference (0) = options.numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    if (! processor->setBusesLayout (layout))
    {
        std::fprintf (stderr, "osmira-render: the processor refused %d output channels\n", options.numChannels);
        return 2;
    }

    if (options.stateFile != juce::File())
    {
        juce::MemoryBlock state;
        if (! options.stateFile.loadFileAsData (state))
        {
            std::fprintf (stderr, "osmira-render: cannot read state file %s\n", options.stateFile.getFullPathName().toRawUTF8());
            return 1;
        }
        processor->setStateInformation (state.getData(), (int) state.getSize());
    }

    if (options.patchFile != juce::File())
    {
        auto* instrument = dynamic_cast<PluginProcessor*> (processor.get());

        if (instrument == nullptr || ! instrument->getPatchManager().loadPatchFile (options.patchFile.getFullPathName()))
        {
            std::fprintf (stderr, "osmira-render: cannot load patch file %s\n", options.patchFile.getFullPathName().toRawUTF8());
            return 1;
        }
    }

    for (const auto& item : options.overrides)
    {
        auto* parameter = findParameter (*processor, item.parameterId);
        if (parameter == nullptr)
        {
            std::fprintf (stderr, "osmira-render: unknown parameter id %s\n", item.parameterId.toRawUTF8());
            return 1;
        }
        parameter->setValueNotifyingHost (item.normalised ? juce::jlimit (0.0f, 1.0f, item.value)
                                                          : parameter->convertTo0to1 (item.value));
    }

    const auto sequence = buildSequence (options, error);
    if (error.isNotEmpty())
    {
        std::fprintf (stderr, "osmira-render: %s\n", error.toRawUTF8());
        return 1;
    }

    const auto lastEventSeconds = sequence.getNumEvents() > 0 ? sequence.getEndTime() : 0.0;
    const auto durationSeconds = options.durationSeconds.value_or (lastEventSeconds + options.tailSeconds);
    const auto totalSamples = (juce::int64) std::ceil (durationSeconds * options.sampleRate);

    processor->setRateAndBufferSizeDetails (options.sampleRate, options.blockSize);
    processor->prepareToPlay (options.sampleRate, options.blockSize);

    juce::AudioBuffer<float> block (options.numChannels, options.blockSize);
    juce::AudioBuffer<float> output (options.numChannels, (int) totalSamples);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    int nextEvent = 0;
    double processSeconds = 0.0;

    for (juce::int64 position = 0; position < totalSamples; position += options.blockSize)
    {
        const auto numSamples = (int) std::min<juce::int64> (options.blockSize, totalSamples - position);
        const auto blockEnd = (double) (position + numSamples) / options.sampleRate;

        midi.clear();
        for (; nextEvent < sequence.getNumEvents(); ++nextEvent)
        {
            const auto& message = sequence.getEventPointer (nextEvent)->message;
            if (message.getTimeStamp() >= blockEnd)
                break;

            const auto offset = (int) std::floor (message.getTimeStamp() * options.sampleRate) - (int) position;
            midi.addEvent (message, juce::jlimit (0, numSamples - 1, offset));
        }

        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), options.numChannels, numSamples);

        const auto start = std::chrono::steady_clock::now();
        processor->processBlock (view, midi);
        processSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        for (int channel = 0; channel < options.numChannels; ++channel)
            output.copyFrom (channel, (int) position, view, channel, 0, numSamples);
    }

    processor->releaseResources();

    float peak = 0.0f;
    double sumOfSquares = 0.0;
    for (int channel = 0; channel < options.numChannels; ++channel)
    {
        peak = std::max (peak, output.getMagnitude (channel, 0, (int) totalSamples));
        const auto* samples = output.getReadPointer (channel);
        for (juce::int64 i = 0; i < totalSamples; ++i)
            sumOfSquares += (double) samples[i] * samples[i];
    }
    const auto rms = totalSamples > 0 ? std::sqrt (sumOfSquares / (double) (totalSamples * options.numChannels)) : 0.0;

    options.outputFile.deleteFile();
    std::unique_ptr<juce::FileOutputStream> stream (options.outputFile.createOutputStream());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (stream == nullptr ? nullptr
        : wav.createWriterFor (stream.get(), options.sampleRate, (unsigned int) options.numChannels, 24, {}, 0));

    if (writer == nullptr)
    {
        std::fprintf (stderr, "osmira-render: cannot write %s\n", options.outputFile.getFullPathName().toRawUTF8());
        return 1;
    }
    stream.release(); // the writer owns the stream now
    writer->writeFromAudioSampleBuffer (output, 0, (int) totalSamples);
    writer.reset();

    const auto toDb = [] (double gain) { return gain > 0.0 ? 20.0 * std::log10 (gain) : -std::numeric_limits<double>::infinity(); };
    const auto realTimeFactor = processSeconds > 0.0 ? durationSeconds / processSeconds : std::numeric_limits<double>::infinity();

    if (! options.quiet)
        std::printf ("wrote %s: %.3f s at %.0f Hz, block %d\n", options.outputFile.getFullPathName().toRawUTF8(),
                     durationSeconds, options.sampleRate, options.blockSize);

    std::printf ("process_seconds %.6f\nrealtime_factor %.2f\npeak_dbfs %.2f\nrms_dbfs %.2f\n",
                 processSeconds, realTimeFactor, toDb (peak), toDb (rms));
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return run (args);
}
