/*
 * Renders one fixed musical situation through the synth engine and measures its CPU time, loudness
 * and memory. runScenario loads the patch, prepares the processor, sends the wheel and the notes
 * with the first block and then times block after block. The result can travel as one text line:
 * toLine writes it in the process that measured, and fromLine reads it back in the one that
 * started it, so both depend on the same field order.
 */
#include "BenchScenario.h"

#include "processor/PluginProcessor.h"

#include <sys/resource.h>
#include <ctime>
#include <unistd.h>

namespace osmira::bench
{
namespace
{
    // Counts only the time the calling thread spends running, so being preempted adds nothing, and
    // neither does work done on other threads.
    double getThreadCpuSeconds() noexcept
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
    }

    // On Linux ru_maxrss is in kilobytes and is a high-water mark for the life of the process, so
    // it does not fall when memory is freed.
    long getPeakResidentKilobytes() noexcept
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }

    long getCurrentResidentKilobytes()
    {
        // The second field of statm: resident pages.
        const auto fields = juce::StringArray::fromTokens (juce::File ("/proc/self/statm").loadFileAsString(), " ", "");
        // Pages become kilobytes through the page size: 5000 pages of 4096 bytes give 20000. A
        // file that cannot be read yields no second field and so 0.
        return fields.size() > 1 ? (long) (fields[1].getLargeIntValue() * sysconf (_SC_PAGESIZE) / 1024) : 0;
    }
} // namespace

const std::vector<Scenario>& getScenarios()
{
    // Static, so the pointers findScenario hands out stay valid for the whole run. The last braces
    // fill PatchOptions in order, rev3Filter and then effectsOn.
    static const std::vector<Scenario> scenarios {
        { "full-load", "Stack, 10 notes per layer, Rev 1/2, all effects", 48000.0, 512, 10, { false, true } },
        { "idle", "full-load patch, no note", 48000.0, 512, 0, { false, true } },
        { "idle-dry", "full-load patch, no note, every effect off", 48000.0, 512, 0, { false, false } },
        { "rev3", "full load with the Rev 3 filter", 48000.0, 512, 10, { true, true } },
        { "one-note", "full-load patch, one note (two voices)", 48000.0, 512, 1, { false, true } },
        { "effects-off", "20 voices, every effect off", 48000.0, 512, 10, { false, false } },
        { "44k1", "full load at 44.1 kHz", 44100.0, 512, 10, { false, true } },
        { "96k", "full load at 96 kHz", 96000.0, 512, 10, { false, true } },
        { "block-32", "full load in host blocks of 32", 48000.0, 32, 10, { false, true } },
        { "block-2048", "full load in host blocks of 2048", 48000.0, 2048, 10, { false, true } },
    };
    return scenarios;
}

const Scenario* findScenario (const juce::String& name)
{
    for (const auto& scenario : getScenarios())
        if (name == scenario.name)
            return &scenario;

    return nullptr;
}

juce::String ScenarioResult::toLine() const
{
    return "result " + juce::String (audioSeconds, 6) + " " + juce::String (cpuSeconds, 9) + " " + juce::String (peakDecibels, 3)
           + " " + juce::String (peakResidentKilobytes) + " " + juce::String (instanceKilobytes) + " " + juce::String (voices)
           + " " + juce::String (unknownParameters);
}

bool ScenarioResult::fromLine (const juce::String& line, ScenarioResult& result)
{
    const auto fields = juce::StringArray::fromTokens (line.trim(), " ", "");
    // The leading word and the exact count let the reader pass over other text; a new field in
    // toLine needs this count raised too. A refused line leaves result untouched.
    if (fields.size() != 8 || fields[0] != "result")
        return false;

    result.audioSeconds = fields[1].getDoubleValue();
    result.cpuSeconds = fields[2].getDoubleValue();
    result.peakDecibels = fields[3].getDoubleValue();
    result.peakResidentKilobytes = (long) fields[4].getLargeIntValue();
    result.instanceKilobytes = (long) fields[5].getLargeIntValue();
    result.voices = fields[6].getIntValue();
    result.unknownParameters = fields[7].getIntValue();
    return true;
}

ScenarioResult runScenario (const Scenario& scenario, double seconds)
{
    ScenarioResult result;
    const auto residentBefore = getCurrentResidentKilobytes();

    auto processor = std::make_unique<PluginProcessor>();
    result.unknownParameters = applyFullLoadPatch (*processor, scenario.patch).size();

    const auto blockSize = scenario.hostBlockSize;
    processor->setRateAndBufferSizeDetails (scenario.sampleRate, blockSize);
    processor->prepareToPlay (scenario.sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 0); // the wheel at full
    for (int i = 0; i < scenario.notesHeld; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, getHeldNote (i), 0.8f), 0);

    const auto totalSamples = (juce::int64) (seconds * scenario.sampleRate);
    float peak = 0.0f;

    for (juce::int64 done = 0; done < totalSamples; done += blockSize)
    {
        // The last block may be short: 30 s at 44.1 kHz is 1323000 samples, 2583 blocks of 512 and
        // one of 504.
        const auto n = (int) std::min<juce::int64> (blockSize, totalSamples - done);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);

        const auto start = getThreadCpuSeconds();
        processor->processBlock (view, midi);
        result.cpuSeconds += getThreadCpuSeconds() - start;

        // The wheel and note-ons must reach the processor once; left in, they would be sent again
        // with every block.
        midi.clear();
        peak = std::max (peak, view.getMagnitude (0, n));
    }

    processor->releaseResources();

    result.audioSeconds = (double) totalSamples / scenario.sampleRate;
    // Silence is reported as -200 dB instead of minus infinity, which keeps the field a readable
    // number.
    result.peakDecibels = juce::Decibels::gainToDecibels (peak, -200.0f);
    result.peakResidentKilobytes = getPeakResidentKilobytes();
    result.instanceKilobytes = result.peakResidentKilobytes - residentBefore;
    result.voices = 2 * scenario.notesHeld;
    return result;
}
} // namespace osmira::bench
