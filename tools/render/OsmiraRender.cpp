// Renders the instrument offline: MIDI in, WAV out, with the time spent in processBlock.

#include "EventSchedule.h"
#include "LoadedSoundSettler.h"
#include "ParameterSetting.h"
#include "RenderOptions.h"
#include "RenderOutput.h"

#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/utils/BoundedFileReader.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cstdio>

namespace
{
constexpr juce::int64 maximumMidiFileBytes = 16 * 1024 * 1024; // songs take kilobytes; this holds any real one
constexpr int maximumEvents = 1000000;
constexpr juce::int64 maximumStateFileBytes = 64 * 1024 * 1024; // states take about 100 kB; a host's own wrapper may add

// Merges the MIDI file's tracks and the notes from the options into one sequence in seconds. A
// failure returns an empty sequence, which is also the valid result when no MIDI was given, so
// callers must look at error.
juce::MidiMessageSequence buildSequence (const RenderOptions& options, juce::String& error)
{
    juce::MidiMessageSequence sequence;

    if (options.midiFile != juce::File())
    {
        // Only a regular file, read within the limit (a FIFO or a link to a device never blocks or grows).
        const auto content = halvane::readRegularFile (options.midiFile, (size_t) maximumMidiFileBytes);

        if (! content.wasRead())
        {
            error = "cannot read MIDI file " + options.midiFile.getFullPathName() + ": " + content.error;
            return {};
        }

        // With false the stream reads content's memory without copying it, so content has to
        // outlive the stream.
        juce::MemoryInputStream stream (content.data, false);
        juce::MidiFile file;

        if (! file.readFrom (stream))
        {
            error = "cannot read MIDI file " + options.midiFile.getFullPathName() + ": it is not a standard MIDI file";
            return {};
        }

        // Must come before the merge: the file counts in ticks, while the notes added below are
        // already in seconds.
        file.convertTimestampTicksToSeconds();

        for (int track = 0; track < file.getNumTracks(); ++track)
            sequence.addSequence (*file.getTrack (track), 0.0);
    }

    for (const auto& note : options.notes)
    {
        sequence.addEvent (juce::MidiMessage::noteOn (note.channel, note.noteNumber, note.velocity).withTimeStamp (note.startSeconds));
        sequence.addEvent (juce::MidiMessage::noteOff (note.channel, note.noteNumber).withTimeStamp (note.startSeconds + note.lengthSeconds));
    }

    // Counts the file's events and two for each note from the options, before the work of sorting
    // and pairing.
    if (sequence.getNumEvents() > maximumEvents)
    {
        error = "more than " + juce::String (maximumEvents) + " MIDI events";
        return {};
    }

    // The notes were appended after the file's events, and EventSchedule stops at the first event
    // beyond a block, so an unsorted event would be held up behind later ones. Pairing also relies
    // on time order.
    sequence.sort();
    sequence.updateMatchedPairs();
    return sequence;
}

/** Why a patch file could not be loaded, as the patch reader saw it. */
juce::String describePatchProblem (const juce::File& file)
{
    // Reads the file a second time, only to find the reason: if this read succeeds, the file
    // itself was readable and the failure came from applying it.
    const auto read = halvane::ptb::PatchFile::read (file);
    return read.wasRead() ? juce::String ("the instrument could not apply it") : read.error;
}

/** What the instrument found and would tell a player in its editor (a damaged settings file,
    values it replaced) goes to the error stream. */
void printNotices (juce::AudioProcessor& processor)
{
    if (auto* source = dynamic_cast<halvane::UserNoticesSource*> (&processor))
        for (const auto& notice : source->getUserNotices().takePending())
            std::fprintf (stderr, "osmira-render: %s: %s\n", notice.title.toRawUTF8(), notice.message.toRawUTF8());
}

// The ID must match exactly, including case. Returns nullptr when no ranged parameter has it.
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

        // One line per parameter with tab-separated ID, name and default value, the last as the
        // text the parameter shows for it.
        std::printf ("%s\t%s\t%s\n", id.toRawUTF8(), parameter->getName (128).toRawUTF8(),
                     parameter->getText (parameter->getDefaultValue(), 128).toRawUTF8());
    }
}

// Returns the exit code: 2 for bad arguments or a refused channel layout, 1 when an input, a
// setting, the length or the output fails, 0 otherwise. The order of the steps matters: state,
// patch and overrides go in before preparation, then the sound settles, and only then does the
// timed render begin.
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

    if (options.showHelp)
    {
        std::printf ("%s", RenderOptions::getUsage().toRawUTF8());
        return 0;
    }

    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    // Before anything that draws from the random sources: the state, the patch and the preparation.
    if (options.seed)
        if (auto* instrument = dynamic_cast<PluginProcessor*> (processor.get()))
            instrument->setRandomSeed (*options.seed);

    if (options.listParameters)
    {
        listParameters (*processor);
        return 0;
    }

    // The layout has to be settled before prepareToPlay, which prepares the processor for the
    // channels it will have.
    auto layout = processor->getBusesLayout();
    layout.outputBuses.getReference (0) = options.numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    if (! processor->setBusesLayout (layout))
    {
        std::fprintf (stderr, "osmira-render: the processor refused %d output channels\n", options.numChannels);
        return 2;
    }

    if (options.stateFile != juce::File())
    {
        const auto state = halvane::readRegularFile (options.stateFile, (size_t) maximumStateFileBytes);
        if (! state.wasRead())
        {
            std::fprintf (stderr, "osmira-render: cannot read state file %s: %s\n", options.stateFile.getFullPathName().toRawUTF8(),
                          state.error.toRawUTF8());
            return 1;
        }
        processor->setStateInformation (state.data.getData(), (int) state.data.getSize());
    }

    // Loaded after the state, so when both are given the patch is applied on top of it.
    if (options.patchFile != juce::File())
    {
        auto* instrument = dynamic_cast<PluginProcessor*> (processor.get());

        if (instrument == nullptr || ! instrument->getPatchManager().loadPatchFile (options.patchFile.getFullPathName()))
        {
            std::fprintf (stderr, "osmira-render: cannot load patch file %s: %s\n", options.patchFile.getFullPathName().toRawUTF8(),
                          describePatchProblem (options.patchFile).toRawUTF8());
            return 1;
        }
    }

    // Printed after both loads, so notices raised by the state or the patch are included.
    printNotices (*processor);

    // Overrides come last so that they change the loaded sound instead of being overwritten by it.
    // They run in list order, so for a repeated ID the last value stays.
    for (const auto& item : options.overrides)
    {
        auto* parameter = findParameter (*processor, item.parameterId);
        if (parameter == nullptr)
        {
            std::fprintf (stderr, "osmira-render: unknown parameter id %s (--list-params lists them)\n", item.parameterId.toRawUTF8());
            return 1;
        }

        const auto normalised = ParameterSetting::toNormalised (*parameter, item.value, item.normalised, error);
        if (! normalised)
        {
            std::fprintf (stderr, "osmira-render: %s\n", error.toRawUTF8());
            return 1;
        }
        parameter->setValueNotifyingHost (*normalised);
    }

    const auto sequence = buildSequence (options, error);
    if (error.isNotEmpty())
    {
        std::fprintf (stderr, "osmira-render: %s\n", error.toRawUTF8());
        return 1;
    }

    // An explicit duration wins over the computed one. Otherwise a last event at 2 s with a tail
    // of 3 s gives 5 s.
    const auto lastEventSeconds = sequence.getNumEvents() > 0 ? sequence.getEndTime() : 0.0;
    const auto durationSeconds = options.durationSeconds.value_or (lastEventSeconds + options.tailSeconds);

    // Written as a negated comparison so that a NaN duration is refused too.
    if (! (durationSeconds <= RenderOptions::maximumSeconds))
    {
        std::fprintf (stderr, "osmira-render: the render would last %.1f s, longer than %.0f s; give --seconds\n",
                      durationSeconds, RenderOptions::maximumSeconds);
        return 1;
    }

    // Rounds up so that a fraction of a sample still gets rendered: 0.48 samples become 1.
    const auto totalSamples = (juce::int64) std::ceil (durationSeconds * options.sampleRate);

    // Set before prepareToPlay so that the processor can already tell during preparation that it
    // renders offline.
    processor->setNonRealtime (true);
    processor->setRateAndBufferSizeDetails (options.sampleRate, options.blockSize);
    processor->prepareToPlay (options.sampleRate, options.blockSize);

    juce::AudioBuffer<float> block (options.numChannels, options.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    // Needs the prepared processor. The audio made here is discarded and counts neither towards
    // the position nor towards the measured time.
    LoadedSoundSettler::settle (*processor, block, midi, options.sampleRate);

    EventSchedule schedule (sequence, options.sampleRate);
    double processSeconds = 0.0;
    float peak = 0.0f;
    double sumOfSquares = 0.0;
    const auto outputPath = options.outputFile.getFullPathName();

    // The output runs this far behind the input: its first samples belong before time 0 and are left
    // out, and as many more are rendered at the end.
    const auto latency = (juce::int64) std::max (0, processor->getLatencySamples());

    // Renders into the writer it is given and, through its captures, adds up the processing time,
    // peak and sum of squares that are reported after the write.
    const auto render = [&] (juce::AudioFormatWriter& writer, juce::String& renderError)
    {
        for (juce::int64 position = 0; position < totalSamples + latency; position += options.blockSize)
        {
            // The last block may be short: 1000 samples plus a latency of 100 in blocks of 512 run
            // as 512, 512 and 76.
            const auto numSamples = (int) std::min<juce::int64> (options.blockSize, totalSamples + latency - position);

            midi.clear();
            schedule.addBlock (midi, position, numSamples);

            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), options.numChannels, numSamples);

            // Only processBlock is timed, so event scheduling, level measurement and file writing
            // stay out of the reported speed.
            const auto start = std::chrono::steady_clock::now();
            processor->processBlock (view, midi);
            processSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

            // With a latency of 700 and blocks of 512, the first block is skipped whole, the
            // second skips 188 samples and writes 324, and from the third on the negative
            // difference is clamped to 0.
            const auto skipped = (int) juce::jlimit<juce::int64> (0, numSamples, latency - position);
            const auto written = numSamples - skipped;
            for (int channel = 0; channel < options.numChannels; ++channel)
            {
                // Peak and sum cover just the samples that reach the file, so the skipped latency
                // does not affect the levels.
                peak = std::max (peak, view.getMagnitude (channel, skipped, written));
                const auto* samples = view.getReadPointer (channel);
                for (int i = skipped; i < numSamples; ++i)
                    sumOfSquares += (double) samples[i] * samples[i];
            }

            if (written > 0 && ! writer.writeFromAudioSampleBuffer (view, skipped, written))
            {
                renderError = "cannot write " + outputPath + ": a write failed (disk full?)";
                return false;
            }
        }
        return true;
    };

    const auto written = RenderOutput::write (options.outputFile, options.sampleRate, options.numChannels, render, error);
    // Comes before the result is checked, so a failed write releases the processor as well.
    processor->releaseResources();

    if (! written)
    {
        std::fprintf (stderr, "osmira-render: %s\n", error.toRawUTF8());
        return 1;
    }

    // The loop writes totalSamples per channel once the latency is left out, so this divisor is
    // the number of squares summed. The result is one level across all channels.
    const auto rms = totalSamples > 0 ? std::sqrt (sumOfSquares / ((double) totalSamples * options.numChannels)) : 0.0;
    // Silence gives minus infinity without taking the logarithm of 0; a gain of 1.0 gives 0 dB and
    // 0.5 about -6.02 dB.
    const auto toDb = [] (double gain) { return gain > 0.0 ? 20.0 * std::log10 (gain) : -std::numeric_limits<double>::infinity(); };
    // Above 1 is faster than real time: 10 s of audio processed in 0.5 s gives 20.
    const auto realTimeFactor = processSeconds > 0.0 ? durationSeconds / processSeconds : std::numeric_limits<double>::infinity();

    if (! options.quiet)
        std::printf ("wrote %s: %.3f s at %.0f Hz, block %d\n", outputPath.toRawUTF8(), durationSeconds, options.sampleRate,
                     options.blockSize);

    // Printed even with the quiet option, one name and value per line.
    std::printf ("process_seconds %.6f\nrealtime_factor %.2f\npeak_dbfs %.2f\nrms_dbfs %.2f\n",
                 processSeconds, realTimeFactor, toDb (peak), toDb (rms));
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // Must exist before run() creates the processor and outlive it; the processor is destroyed
    // when run() returns.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return run (args);
}
