/*
 * Exercises a keyboard state that tracks held notes by channel, reports changes to listeners and
 * queues notes played on it for the audio stream. noteOn and noteOff update the state and queue an
 * event stamped by a clock the tests control; processNextMidiBuffer writes the queue into its
 * buffer when the last argument is true. Notes already in that buffer enter the same state and
 * reach the same listeners.
 */
#include "HV_Shared_Lib/midi/MidiKeyboardState.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct KeyboardRecorder : halvane::MidiKeyboardState::Listener
{
    struct Call
    {
        bool on;
        int channel, note;
        // Lets whole lists of calls be compared with EXPECT_EQ. Velocity is not recorded and so
        // plays no part.
        bool operator== (const Call&) const = default;
    };

    void handleNoteOn (halvane::MidiKeyboardState*, int channel, int note, float) override { calls.push_back ({ true, channel, note }); }
    void handleNoteOff (halvane::MidiKeyboardState*, int channel, int note, float) override { calls.push_back ({ false, channel, note }); }

    std::vector<Call> calls;
};

class MidiKeyboardStateTest : public ::testing::Test
{
protected:
    MidiKeyboardStateTest()
    {
        // Replaces real time by a member the tests advance in milliseconds, so that event spacing
        // and age are exact.
        state.setClockForTesting ([this] { return clock; });
        state.addListener (&recorder);
    }

    // The recorder is declared after the state and destroyed before it, so it must be taken off
    // first.
    ~MidiKeyboardStateTest() override { state.removeListener (&recorder); }

    // Starts from an empty buffer, so the result is just what was queued. The call empties the
    // queue, and a second one returns nothing.
    std::vector<std::pair<int, juce::MidiMessage>> inject (int numSamples)
    {
        juce::MidiBuffer buffer;
        state.processNextMidiBuffer (buffer, 0, numSamples, true);
        std::vector<std::pair<int, juce::MidiMessage>> result;
        for (const auto metadata : buffer)
            result.emplace_back (metadata.samplePosition, metadata.getMessage());
        return result;
    }

    juce::uint32 clock = 1000;
    halvane::MidiKeyboardState state;
    KeyboardRecorder recorder;
};
} // namespace

TEST_F (MidiKeyboardStateTest, ARepeatedNoteOnIsNotReportedButStillQueued)
{
    state.noteOn (1, 60, 0.5f);
    state.noteOn (1, 60, 0.7f);

    EXPECT_TRUE (state.isNoteOn (1, 60));
    EXPECT_EQ (recorder.calls, (std::vector<KeyboardRecorder::Call> { { true, 1, 60 } }));
    // Both strokes reach the sound engine's buffer although listeners heard of one.
    EXPECT_EQ (inject (32).size(), 2u);
}

TEST_F (MidiKeyboardStateTest, NoteOffForANoteNotHeldDoesNothing)
{
    state.noteOff (1, 60, 0.0f);
    juce::MidiBuffer incoming;
    incoming.addEvent (juce::MidiMessage::noteOff (2, 61), 0);
    state.processNextMidiBuffer (incoming, 0, 32, true);

    EXPECT_TRUE (recorder.calls.empty());
    EXPECT_TRUE (inject (32).empty());
}

TEST_F (MidiKeyboardStateTest, AllNotesOffReleasesOnlyItsChannel)
{
    juce::MidiBuffer incoming;
    incoming.addEvent (juce::MidiMessage::noteOn (2, 40, 0.5f), 0);
    incoming.addEvent (juce::MidiMessage::noteOn (2, 52, 0.5f), 1);
    incoming.addEvent (juce::MidiMessage::noteOn (3, 40, 0.5f), 2);
    incoming.addEvent (juce::MidiMessage::allNotesOff (2), 3);
    state.processNextMidiBuffer (incoming, 0, 32, false);

    // The held notes are released in ascending order; note 40 on channel 3 stays down.
    const std::vector<KeyboardRecorder::Call> expected { { true, 2, 40 }, { true, 2, 52 }, { true, 3, 40 }, { false, 2, 40 }, { false, 2, 52 } };
    EXPECT_EQ (recorder.calls, expected);
    EXPECT_TRUE (state.isNoteOn (3, 40));
    EXPECT_FALSE (state.isNoteOn (2, 40));
    // Channel 1 is bit 0 of the mask, so this asks about channel 3.
    EXPECT_TRUE (state.isNoteOnForChannels (1 << 2, 40));
}

// Valid notes are 0 to 127 and valid channels 1 to 16. The cases lie just outside each limit, and
// queries are guarded as well as changes.
TEST_F (MidiKeyboardStateTest, OutOfRangeNotesAndChannelsAreIgnored)
{
    for (const auto& [channel, note] : { std::pair { 1, -1 }, std::pair { 1, 128 }, std::pair { 0, 60 }, std::pair { 17, 60 } })
    {
        EXPECT_FALSE (state.isNoteOn (channel, note));
        state.noteOnInternal (channel, note, 0.5f);
        EXPECT_FALSE (state.isNoteOn (channel, note));
    }
    state.noteOn (1, 128, 0.5f);
    EXPECT_TRUE (recorder.calls.empty());
    EXPECT_TRUE (inject (32).empty());
}

// The events lie 0, 10 and 20 ms after the first. Spreading those 21 ms over 32 samples gives 0,
// 15.2 and 30.5, so the last one still falls inside the block.
TEST_F (MidiKeyboardStateTest, QueuedEventsAreSpreadOverTheBlock)
{
    state.noteOn (1, 60, 1.0f);
    clock += 10;
    state.noteOn (1, 62, 1.0f);
    clock += 10;
    state.noteOff (1, 60, 0.0f);

    const auto events = inject (32);
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].first, 0);
    EXPECT_EQ (events[1].first, 15);
    EXPECT_EQ (events[2].first, 30);
    EXPECT_EQ (events[0].second.getVelocity(), 127);
    EXPECT_TRUE (events[2].second.isNoteOff());
    EXPECT_TRUE (inject (32).empty()) << "the queue is emptied";
}

TEST_F (MidiKeyboardStateTest, EventsOlderThanHalfASecondAreDropped)
{
    state.noteOn (1, 60, 1.0f);
    // One millisecond beyond the limit of 500.
    clock += 501;
    state.noteOn (1, 62, 1.0f);

    const auto events = inject (32);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].second.getNoteNumber(), 62);
}

TEST_F (MidiKeyboardStateTest, OperationsDispatchThroughTheVirtualTable)
{
    struct Counting : halvane::MidiKeyboardState
    {
        void noteOnInternal (int channel, int note, float velocity) override
        {
            ++internalCalls;
            halvane::MidiKeyboardState::noteOnInternal (channel, note, velocity);
        }
        int internalCalls = 0;
    } counting;

    counting.noteOn (1, 60, 0.5f);
    juce::MidiBuffer incoming;
    incoming.addEvent (juce::MidiMessage::noteOn (1, 61, 0.5f), 0);
    // The note queued by noteOn is not injected here, so the count of 2 is one call from noteOn
    // and one from the buffer's own message.
    counting.processNextMidiBuffer (incoming, 0, 16, false);
    EXPECT_EQ (counting.internalCalls, 2);
}
