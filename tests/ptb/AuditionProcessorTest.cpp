/*
 * Checks that an audition turns a play request into a note-on and a note-off one second of samples
 * later, whatever the block size. Runner plays the part of the audio callback: it cuts a stretch
 * of time into blocks, hands each to processMidi() and stores the messages at absolute positions.
 * The tests change the audition between two run() calls, so a request is first seen at a block
 * boundary, and runner.position read at that moment is the start of that block.
 */
#include "HV_Shared_Lib/ptb/AuditionProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr juce::int64 oneSecond = 48000; // the note's 1000 ms at 48 kHz

struct Event
{
    juce::int64 sample;
    bool on;
    int note;
    int channel;
    int velocity;
};

/** Runs the audition over consecutive blocks and records its events at absolute sample positions. */
struct Runner
{
    // The block size must be above zero, or the loop in run() would never advance.
    explicit Runner (int blockSizeToUse) : blockSize (blockSizeToUse) { midi.ensureSize (256); }

    void run (juce::int64 numSamples)
    {
        for (juce::int64 done = 0; done < numSamples; done += blockSize)
        {
            // The last block may be shorter: 1000 samples at a block size of 441 run as 441, 441
            // and 118, so the next run() starts at exactly 1000.
            const auto n = (int) std::min<juce::int64> (blockSize, numSamples - done);
            midi.clear();
            audition.processMidi (midi, n, sampleRate);

            for (const auto metadata : midi)
            {
                const auto message = metadata.getMessage();
                // samplePosition counts from the start of the block, hence the added position,
                // which moves on only after the block's events are stored.
                events.push_back ({ position + metadata.samplePosition, message.isNoteOn(), message.getNoteNumber(), message.getChannel(),
                                    (int) message.getVelocity() });
            }

            position += n;
        }
    }

    int blockSize;
    juce::int64 position = 0;
    halvane::ptb::AuditionProcessor audition;
    juce::MidiBuffer midi;
    std::vector<Event> events;
};
} // namespace

class AuditionBlockSizes : public ::testing::TestWithParam<int>
{
};

TEST_P (AuditionBlockSizes, ANoteStartsInTheNextBlockAndStopsExactlyOneSecondLater)
{
    Runner runner (GetParam());
    runner.audition.setActive (true);
    runner.run (1000); // audio already running before the load
    runner.audition.play();
    // The note counts as sounding from play() on, before a block has carried its note-on.
    EXPECT_TRUE (runner.audition.isSounding());

    const auto blockStart = runner.position;
    // The extra 5000 samples would reveal a second note-off or one that comes late.
    runner.run (oneSecond + 5000);

    ASSERT_EQ (runner.events.size(), 2u);
    const auto& on = runner.events[0];
    const auto& off = runner.events[1];
    EXPECT_TRUE (on.on);
    EXPECT_EQ (on.sample, blockStart) << "the note-on opens the first block after the load";
    EXPECT_EQ (on.note, 60);
    EXPECT_EQ (on.channel, 1);
    EXPECT_EQ (on.velocity, 64) << "velocity 0.5";
    EXPECT_FALSE (off.on);
    EXPECT_EQ (off.note, 60);
    EXPECT_EQ (off.velocity, 64) << "the note-off also at velocity 0.5";
    EXPECT_EQ (off.sample - on.sample, oneSecond);
    EXPECT_FALSE (runner.audition.isSounding());
}

// 441 does not divide a second: 48000 is 108 blocks of 441 plus 372, so the note-off must land
// inside a block, while at 1 and 32 it opens one.
INSTANTIATE_TEST_SUITE_P (BlockSizes, AuditionBlockSizes, ::testing::Values (1, 32, 441, 512, 4096));

TEST (AuditionProcessor, ALoadWhileSoundingRestartsTheNoteAndTheFinalOffFollowsTheLastLoad)
{
    Runner runner (256);
    runner.audition.play();
    runner.run (14400); // 300 ms
    runner.audition.play();
    const auto secondStart = runner.position;
    // The first note alone would have ended at sample 48000; restarted at 14400, the off is due at
    // 62400. The run lasts until 110400, so a leftover off at 48000 would raise the count to five.
    runner.run (2 * oneSecond);

    ASSERT_EQ (runner.events.size(), 4u);
    EXPECT_TRUE (runner.events[0].on);
    EXPECT_FALSE (runner.events[1].on);
    EXPECT_EQ (runner.events[1].sample, secondStart) << "the old note is released first";
    EXPECT_TRUE (runner.events[2].on);
    EXPECT_EQ (runner.events[2].sample, secondStart);
    EXPECT_FALSE (runner.events[3].on);
    EXPECT_EQ (runner.events[3].sample, secondStart + oneSecond);
}

TEST (AuditionProcessor, ChangingTheNoteOrTurningAuditionOffReleasesTheNoteAtOnce)
{
    Runner runner (128);
    runner.audition.setActive (true);
    runner.audition.play();
    runner.run (1024);

    runner.audition.setNote (67);
    runner.run (128);
    ASSERT_EQ (runner.events.size(), 2u);
    EXPECT_EQ (runner.events[1].sample, 1024);
    // The release carries the old pitch although setNote() came first; a note-off for 67 would
    // leave 60 hanging.
    EXPECT_EQ (runner.events[1].note, 60);
    EXPECT_FALSE (runner.events[1].on);

    runner.audition.play();
    runner.run (128);
    ASSERT_EQ (runner.events.size(), 3u);
    EXPECT_EQ (runner.events[2].note, 67) << "the next load plays the new note";

    runner.audition.setActive (false);
    EXPECT_FALSE (runner.audition.isActive());
    // The second note began at 1152 and would have ended at 49152. This run passes that point to
    // show that no off is still pending.
    runner.run (oneSecond * 2);
    ASSERT_EQ (runner.events.size(), 4u) << "released once, no second off later";
    EXPECT_FALSE (runner.events[3].on);
    EXPECT_EQ (runner.events[3].velocity, 64) << "switching audition off ends the note at velocity 0.5";
    EXPECT_EQ (runner.events[3].sample, 1024 + 256);
}

TEST (AuditionProcessor, WithoutAPlayOrWithoutARateNothingHangs)
{
    Runner runner (512);
    runner.run (oneSecond);
    EXPECT_TRUE (runner.events.empty()) << "no load, no MIDI";

    juce::MidiBuffer midi;
    runner.audition.play();
    // At a rate of zero a second has no length in samples, so both messages must come out of this
    // single block.
    runner.audition.processMidi (midi, 512, 0.0);
    int ons = 0, offs = 0;
    for (const auto metadata : midi)
        (metadata.getMessage().isNoteOn() ? ons : offs)++;
    EXPECT_EQ (ons, 1);
    EXPECT_EQ (offs, 1) << "an unprepared rate still releases the note";
}

TEST (AuditionProcessor, AStartDelayMovesTheNoteOnAndTheNoteStillLastsOneSecond)
{
    Runner runner (64);
    runner.audition.setStartDelayMs (20.0); // 960 samples at 48 kHz: fifteen blocks of 64
    runner.audition.play();
    runner.run (2 * oneSecond);

    ASSERT_EQ (runner.events.size(), 2u);
    EXPECT_EQ (runner.events[0].sample, 960);
    EXPECT_EQ (runner.events[1].sample, 960 + oneSecond);

    // Stopped before its delayed start, the note never sounds and needs no note-off.
    runner.events.clear();
    runner.audition.play();
    // 64 samples are fewer than the 960 of the delay, which is still set, so stop() arrives before
    // the note-on.
    runner.run (64);
    runner.audition.stop();
    runner.run (oneSecond);
    EXPECT_TRUE (runner.events.empty());
}
