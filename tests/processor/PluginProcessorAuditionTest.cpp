/*
 * Loads a saved patch twice through a real processor, with audition off and then on, and checks
 * both the notes that reach layer A and the sound that comes out. Rendering is driven by hand in
 * blocks of 480 samples. An observer stamps each note with its absolute sample position, while the
 * left channel is gathered in one long vector. The recorder's block start and the vector's length
 * advance together from zero, so a note's position is also an index into the output.
 */
#include "processor/PluginProcessor.h"

#include "TestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/** Records the notes that reach layer A, at absolute sample positions. */
struct LayerNoteRecorder : PluginProcessor::SubBlockObserver
{
    struct Event
    {
        juce::int64 sample;
        bool on;
        int note;
    };

    void subBlockStarting (int start, int, const juce::MidiBuffer& layerMidiA, const juce::MidiBuffer&) override
    {
        for (const auto metadata : layerMidiA)
        {
            const auto message = metadata.getMessage();
            // The position adds three offsets: the block's start in the whole run, the sub-block's
            // start in the block and the event's place in the sub-block.
            if (message.isNoteOnOrOff())
                events.push_back ({ blockStart + start + metadata.samplePosition, message.isNoteOn(), message.getNoteNumber() });
        }
    }

    juce::int64 blockStart = 0;
    std::vector<Event> events;
};
} // namespace

TEST (PluginProcessorAudition, ALoadWithAuditionOnPlaysNote60AfterTheLoadsResetForOneSecondAndItIsHeard)
{
    osmira::testing::ScopedTestHome home;
    PluginProcessor processor;
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    LayerNoteRecorder recorder;
    processor.setSubBlockObserver (&recorder);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    std::vector<float> output; // left channel of everything rendered
    const auto render = [&] (int numBlocks)
    {
        for (int i = 0; i < numBlocks; ++i)
        {
            // No note is ever put into this buffer, so whatever the recorder sees was started by
            // the processor itself.
            midi.clear();
            processor.processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            // Advanced after the call, because the observer runs inside processBlock and needs the
            // start of the block being rendered.
            recorder.blockStart += blockSize;
        }
    };
    const auto rmsBetween = [&] (juce::int64 from, juce::int64 to)
    {
        double sum = 0.0;
        for (auto i = from; i < to; ++i)
            sum += (double) output[(size_t) i] * output[(size_t) i];
        // The divisor is at least 1, so an empty range gives 0 instead of a division by zero.
        return std::sqrt (sum / (double) juce::jmax ((juce::int64) 1, to - from));
    };

    // A patch whose note holds at full level while the key is down and stops soon after.
    for (const auto& [id, normalised] : { std::pair { "L1AmplifierSustain", 1.0f }, std::pair { "L1AmplifierRelease", 0.0f } })
    {
        auto* parameter = processor.getParameters().getValueTreeState().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (normalised);
    }

    auto& manager = processor.getPatchManager();
    const auto folder = home.getFolder().getChildFile ("Patches");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (manager.savePatch (juce::ValueTree ("metadata", { { "name", "Audition" } }), folder.getFullPathName(), false));

    render (10);
    ASSERT_TRUE (manager.loadPatchFile (folder.getChildFile ("Audition.xml").getFullPathName()));
    render (10);
    EXPECT_TRUE (recorder.events.empty()) << "audition off: a load plays nothing";

    manager.getAudition().setActive (true);
    ASSERT_TRUE (manager.loadPatchFile (folder.getChildFile ("Audition.xml").getFullPathName()));
    // Read after the load and before the next block, so it marks the first sample rendered with
    // the load pending: 20 blocks of 480, or 9600.
    const auto loadBlockStart = recorder.blockStart;
    render (300); // 3 s

    ASSERT_EQ (recorder.events.size(), 2u);
    EXPECT_TRUE (recorder.events[0].on);
    EXPECT_EQ (recorder.events[0].note, 60);
    const auto delay = (juce::int64) std::llround (osmira::PatchManager::auditionStartDelayMs * rate / 1000.0);
    EXPECT_EQ (recorder.events[0].sample, loadBlockStart + delay) << "the note starts once the load's fade and reset are over";
    EXPECT_FALSE (recorder.events[1].on);
    EXPECT_EQ (recorder.events[1].sample - recorder.events[0].sample, 48000) << "1,000 ms at 48 kHz";

    // The note is heard through the load's fade-in, and it ends: two seconds after the note-off the
    // level is far below the held note's.
    const auto held = rmsBetween (loadBlockStart + 24000, loadBlockStart + 48000);
    // The held window covers 0.5 s to 1 s after the load; this one covers the last 100 ms of the 3
    // s, samples 139200 to 144000 after it, which is just where the output ends.
    const auto after = rmsBetween (loadBlockStart + 48000 * 3 - 4800, loadBlockStart + 48000 * 3);
    EXPECT_GT (held, 1.0e-3);
    EXPECT_LT (after, held * 0.01);
    // The recorder is declared after the processor and so is destroyed first; detaching it keeps
    // the processor from holding a pointer to a dead object.
    processor.setSubBlockObserver (nullptr);
}
