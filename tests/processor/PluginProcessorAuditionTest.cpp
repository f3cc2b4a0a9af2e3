#include "processor/PluginProcessor.h"

#include "TestHome.h"

#include <gtest/gtest.h>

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
            if (message.isNoteOnOrOff())
                events.push_back ({ blockStart + start + metadata.samplePosition, message.isNoteOn(), message.getNoteNumber() });
        }
    }

    juce::int64 blockStart = 0;
    std::vector<Event> events;
};
} // namespace

TEST (PluginProcessorAudition, ALoadWithAuditionOnPlaysNote60FromTheNextBlockForOneSecond)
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

    const auto render = [&] (int numBlocks)
    {
        for (int i = 0; i < numBlocks; ++i)
        {
            midi.clear();
            processor.processBlock (buffer, midi);
            recorder.blockStart += blockSize;
        }
    };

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
    const auto loadBlockStart = recorder.blockStart;
    render (110); // 1.1 s

    ASSERT_EQ (recorder.events.size(), 2u);
    EXPECT_TRUE (recorder.events[0].on);
    EXPECT_EQ (recorder.events[0].note, 60);
    EXPECT_EQ (recorder.events[0].sample, loadBlockStart) << "the note starts with the next block";
    EXPECT_FALSE (recorder.events[1].on);
    EXPECT_EQ (recorder.events[1].sample - recorder.events[0].sample, 48000) << "1,000 ms at 48 kHz";
    processor.setSubBlockObserver (nullptr);
}
