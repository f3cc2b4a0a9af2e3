/*
 * Plays MIDI buffers into the MPE instrument and checks the notes it tracks, the callbacks it
 * sends and the zone layout it ends up with. Each stretch of MIDI goes through two passes:
 * processMpeInput takes in everything but the note-offs, and processMpeNoteOffs ends the notes
 * afterwards. The instrument keeps its notes, its mode and half-received zone messages between
 * calls, so the order of the calls matters. A recording listener stores the callbacks so that
 * tests can count them.
 */
#include "synth/MpeInstrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using osmira::synth::MpeInstrument;

namespace
{
// Keeps a copy of each reported note as it was at the time of the callback, so a test can look at
// a released note that the instrument no longer tracks.
struct RecordingListener : juce::MPEInstrument::Listener
{
    void notePressureChanged (juce::MPENote note) override { pressures.push_back (note); }
    void notePitchbendChanged (juce::MPENote note) override { bends.push_back (note); }
    void noteReleased (juce::MPENote note) override { released.push_back (note); }

    std::vector<juce::MPENote> pressures, bends, released;
};

struct MpeInstrumentFixture : ::testing::Test
{
    MpeInstrument instrument;
    RecordingListener listener;

    MpeInstrumentFixture() { instrument.addListener (&listener); }
    // The listener is declared after the instrument and so is destroyed before it; it is taken off
    // here, while both still exist.
    ~MpeInstrumentFixture() override { instrument.removeListener (&listener); }

    /** One sub-block through both passes. */
    void play (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::MidiBuffer midi;
        for (const auto& m : messages)
            midi.addEvent (m, 0);
        // The input pass must come first: a note that starts and ends within one buffer has to be
        // tracked before the second pass can end it.
        instrument.processMpeInput (midi);
        instrument.processMpeNoteOffs (midi);
    }
};
} // namespace

TEST_F (MpeInstrumentFixture, StartsInLegacyModeAndSwitchesToTheLowerZone)
{
    EXPECT_FALSE (instrument.isMpeEnabled());
    instrument.setMpeEnabled (true);
    ASSERT_TRUE (instrument.isMpeEnabled());

    const auto zone = instrument.getZoneLayout().getLowerZone();
    EXPECT_TRUE (zone.isActive());
    // Fifteen members mean that channel 1 is the master and channels 2 to 16 carry notes, which
    // leaves no room for an upper zone.
    EXPECT_EQ (zone.numMemberChannels, 15);
    EXPECT_EQ (zone.perNotePitchbendRange, 48);
    EXPECT_EQ (zone.masterPitchbendRange, 2);
    EXPECT_FALSE (instrument.getZoneLayout().getUpperZone().isActive());
}

TEST_F (MpeInstrumentFixture, PolyAftertouchWithMpeOffSetsThatNotesPressure)
{
    play ({ juce::MidiMessage::noteOn (5, 60, 0.8f), juce::MidiMessage::noteOn (5, 62, 0.8f) });

    struct Case { int value, expected14Bit; };
    // 64 x 128 = 8192 and 32 x 128 = 4096, but 127 x 128 would be only 16256. The upper half is
    // stretched so that the highest 7-bit value reaches the 14-bit maximum of 16383.
    for (const auto c : { Case { 127, 16383 }, Case { 64, 8192 }, Case { 32, 4096 } })
    {
        // Cleared for each value, so that the size check below counts one message's callbacks.
        listener.pressures.clear();
        play ({ juce::MidiMessage::aftertouchChange (5, 60, c.value) });
        ASSERT_EQ (listener.pressures.size(), 1u) << c.value;
        EXPECT_EQ (listener.pressures[0].initialNote, 60);
        EXPECT_EQ (listener.pressures[0].pressure.as14BitInt(), c.expected14Bit);
        // Key 62 shares channel 5 with key 60, so pressure applied by channel instead of by key
        // would show here.
        EXPECT_EQ (instrument.findNote (5, 62).pressure.as14BitInt(), 0);
    }
}

TEST_F (MpeInstrumentFixture, ChannelPressureWithMpeOffEndsWithTheLastKeyOfItsChannel)
{
    play ({ juce::MidiMessage::noteOn (1, 60, 0.8f), juce::MidiMessage::channelPressureChange (1, 100) });
    EXPECT_EQ (instrument.findNote (1, 60).pressure.as7BitInt(), 100);

    play ({ juce::MidiMessage::noteOff (1, 60) });
    EXPECT_FALSE (instrument.findNote (1, 60).isValid());

    // The next key on the channel starts without pressure.
    play ({ juce::MidiMessage::noteOn (1, 64, 0.8f) });
    // Were the old pressure of 100 still stored for the channel, this new note would begin with
    // it.
    EXPECT_EQ (instrument.findNote (1, 64).pressure.as14BitInt(), 0);

    // A note kept by the sustain pedal falls to 0 too when the last key goes up.
    play ({ juce::MidiMessage::controllerEvent (1, 64, 127), juce::MidiMessage::channelPressureChange (1, 90) });
    // With controller 64 held at 127 the note survives its note-off, so its pressure can still be
    // read.
    play ({ juce::MidiMessage::noteOff (1, 64) });
    const auto sustained = instrument.findNote (1, 64);
    ASSERT_TRUE (sustained.isValid());
    // First proves that the pedal really kept the note; otherwise the pressure of 0 would say
    // nothing about sustained notes.
    EXPECT_EQ (sustained.keyState, juce::MPENote::sustained);
    EXPECT_EQ (sustained.pressure.as14BitInt(), 0);
}

TEST_F (MpeInstrumentFixture, MemberChannelBendMovesOnlyItsNoteUpTo48Semitones)
{
    instrument.setMpeEnabled (true);
    play ({ juce::MidiMessage::noteOn (2, 60, 0.8f), juce::MidiMessage::noteOn (3, 64, 0.8f),
            juce::MidiMessage::pitchWheel (3, 16383) });

    // One callback for two sounding notes: a bend on channel 3 must not touch the note on channel
    // 2.
    ASSERT_EQ (listener.bends.size(), 1u);
    EXPECT_EQ (listener.bends[0].midiChannel, 3);
    // 16383 is the highest wheel value and stands for the full per-note range of 48 semitones
    // upwards.
    EXPECT_NEAR (instrument.findNote (3, 64).totalPitchbendInSemitones, 48.0f, 1.0e-3f);
    EXPECT_EQ (instrument.findNote (2, 60).totalPitchbendInSemitones, 0.0f);

    // Master-channel bend is left to the synthesiser's pitch wheel.
    listener.bends.clear();
    play ({ juce::MidiMessage::pitchWheel (1, 0) });
    EXPECT_TRUE (listener.bends.empty());
}

TEST_F (MpeInstrumentFixture, NoteOffsWaitForThePostPass)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    // The note-off lies in the same buffer as its note-on, so the first pass sees it too and must
    // leave it alone.
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 10);

    instrument.processMpeInput (midi);
    EXPECT_TRUE (instrument.findNote (1, 60).isValid()); // still tracked while its voice renders
    instrument.processMpeNoteOffs (midi);
    EXPECT_FALSE (instrument.findNote (1, 60).isValid());
}

TEST_F (MpeInstrumentFixture, SwitchingTheModeReleasesEveryTrackedNote)
{
    // With MPE off, channels 1 and 2 are both plain note channels, so both notes are tracked.
    play ({ juce::MidiMessage::noteOn (1, 60, 0.8f), juce::MidiMessage::noteOn (2, 61, 0.8f) });
    ASSERT_EQ (instrument.getNumPlayingNotes(), 2);

    instrument.setMpeEnabled (true);
    EXPECT_EQ (instrument.getNumPlayingNotes(), 0);
    // The voices hear of the end of a note through this callback, so clearing the list without one
    // callback per note would not do.
    EXPECT_EQ (listener.released.size(), 2u);

    instrument.setMpeEnabled (true); // already on: nothing happens
    EXPECT_EQ (listener.released.size(), 2u);
}

TEST_F (MpeInstrumentFixture, MoreNotesThanItsStorageReplaceTheOldest)
{
    juce::MidiBuffer midi;
    // 16 channels x 20 keys = 320 distinct notes. Channel 1, key 0 comes first and is therefore
    // the oldest; channel 16, key 19 is the newest.
    for (int channel = 1; channel <= 16; ++channel)
        for (int note = 0; note < 20; ++note)
            midi.addEvent (juce::MidiMessage::noteOn (channel, note, 0.5f), 0);

    instrument.processMpeInput (midi);
    EXPECT_EQ (instrument.getNumPlayingNotes(), MpeInstrument::maxNotes);
    // Each note that finds the storage full pushes one out, and the listener must hear of each of
    // those: 320 minus the capacity.
    EXPECT_EQ ((int) listener.released.size(), 16 * 20 - MpeInstrument::maxNotes);
    EXPECT_FALSE (instrument.findNote (1, 0).isValid());
    EXPECT_TRUE (instrument.findNote (16, 19).isValid());
}

TEST_F (MpeInstrumentFixture, RandomMidiKeepsTheNoteListConsistent)
{
    // A fixed seed repeats the same message sequence on each run with the same standard library,
    // so a failure can be reproduced.
    std::mt19937 random (20261217);
    const auto pick = [&] (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); };

    for (int round = 0; round < 400; ++round)
    {
        // The mode changes every 50 rounds: on at rounds 0, 100, 200 and 300, off at 50, 150, 250
        // and 350. Notes still held from the rounds before meet the switch.
        if (round % 50 == 0)
            instrument.setMpeEnabled (round % 100 == 0);

        juce::MidiBuffer midi;
        for (int i = 0; i < 50; ++i)
        {
            const auto channel = pick (1, 16);
            // Note-ons take two of the eight draws and note-offs one, so notes tend to pile up. A
            // note-on drawn with velocity 0 counts as a note-off in MIDI.
            switch (pick (0, 7))
            {
                case 0: case 1: midi.addEvent (juce::MidiMessage::noteOn (channel, pick (0, 127), (juce::uint8) pick (0, 127)), i); break;
                case 2: midi.addEvent (juce::MidiMessage::noteOff (channel, pick (0, 127), (juce::uint8) pick (0, 127)), i); break;
                case 3: midi.addEvent (juce::MidiMessage::pitchWheel (channel, pick (0, 16383)), i); break;
                case 4: midi.addEvent (juce::MidiMessage::channelPressureChange (channel, pick (0, 127)), i); break;
                case 5: midi.addEvent (juce::MidiMessage::aftertouchChange (channel, pick (0, 127), pick (0, 127)), i); break;
                case 6: midi.addEvent (juce::MidiMessage::controllerEvent (channel, pick (0, 127), pick (0, 127)), i); break;
                // Controllers 64 and 66, the sustain and sostenuto pedals, get a draw of their
                // own, because a random controller number would seldom hit them and they decide
                // whether a note outlives its key.
                default: midi.addEvent (juce::MidiMessage::controllerEvent (channel, pick (0, 1) == 0 ? 64 : 66, pick (0, 127)), i); break;
            }
        }

        instrument.processMpeInput (midi);
        instrument.processMpeNoteOffs (midi);

        ASSERT_LE (instrument.getNumPlayingNotes(), MpeInstrument::maxNotes);
        for (int n = 0; n < instrument.getNumPlayingNotes(); ++n)
        {
            const auto note = instrument.getNote (n);
            ASSERT_TRUE (note.isValid());
            ASSERT_NE (note.keyState, juce::MPENote::off);
            ASSERT_TRUE (std::isfinite (note.totalPitchbendInSemitones));
            // The default note range of 48 semitones plus the default master range of 2.
            ASSERT_LE (std::abs (note.totalPitchbendInSemitones), 50.0f);
            // The lookup returns one entry per channel and key. If a key were listed twice, one of
            // its two entries would get the other's ID back and fail.
            ASSERT_EQ (instrument.findNote (note.midiChannel, note.initialNote).noteID, note.noteID); // one entry per key
        }
    }

    instrument.releaseAllNotes();
    EXPECT_EQ (instrument.getNumPlayingNotes(), 0);
}

namespace
{
juce::MidiBuffer joined (std::initializer_list<juce::MidiBuffer> parts)
{
    // The -1 copies each part to its end. Events at the same position keep the order in which they
    // were added, which the controller sequences of zone messages depend on.
    juce::MidiBuffer all;
    for (const auto& part : parts)
        all.addEvents (part, 0, -1, 0);
    return all;
}

/** A pitch-bend range message whose cents come first, so the framework reads it as a 14-bit value. */
juce::MidiBuffer rangeWithCentsFirst (int channel, int semitones)
{
    juce::MidiBuffer midi;
    // Controllers 101 and 100 at 0 select the bend range, 38 carries the cents and 6 the
    // semitones. With the cents already there, 24 semitones are read as 24 x 128 = 3072, so the
    // receiver must divide the value back down.
    for (const auto& [cc, value] : { std::pair { 101, 0 }, std::pair { 100, 0 }, std::pair { 38, 0 }, std::pair { 6, semitones } })
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, cc, value), 0);
    return midi;
}
} // namespace

TEST_F (MpeInstrumentFixture, ALowerZoneMessageOfSevenMembersLeavesChannelNineOutTheZone)
{
    instrument.setMpeEnabled (true);
    // Channel 12 belongs to the initial zone of channels 2 to 16 but not to the announced one of 2
    // to 8.
    play ({ juce::MidiMessage::noteOn (12, 60, 0.8f) });
    ASSERT_TRUE (instrument.findNote (12, 60).isValid());

    instrument.processMpeInput (juce::MPEMessages::setLowerZone (7));

    const auto zone = instrument.getZoneLayout().getLowerZone();
    EXPECT_EQ (zone.numMemberChannels, 7);
    EXPECT_TRUE (instrument.isMemberChannel (8));
    EXPECT_FALSE (instrument.isMemberChannel (9));
    EXPECT_FALSE (instrument.isUsingChannel (9));
    EXPECT_TRUE (instrument.isMpeEnabled());

    // The note on a channel now outside the zone could never end in the instrument: it is released.
    EXPECT_EQ (instrument.getNumPlayingNotes(), 0);
    ASSERT_EQ (listener.released.size(), 1u);
    EXPECT_EQ (listener.released[0].midiChannel, 12);

    play ({ juce::MidiMessage::noteOn (8, 60, 0.8f), juce::MidiMessage::noteOn (9, 62, 0.8f) });
    EXPECT_TRUE (instrument.findNote (8, 60).isValid());
    EXPECT_FALSE (instrument.findNote (9, 62).isValid());
}

TEST_F (MpeInstrumentFixture, ZoneMessagesSetTheLayoutAsTheFrameworkDoes)
{
    // Each case is announced to a new instrument and compared with the framework's own layout
    // after the same messages. Five lower and nine upper members, with the two masters, use
    // exactly the 16 channels.
    const struct
    {
        const char* what;
        juce::MidiBuffer messages;
    } cases[] = {
        { "upper zone of 7", juce::MPEMessages::setUpperZone (7) },
        { "upper zone of 3 with its ranges", juce::MPEMessages::setUpperZone (3, 24, 12) },
        { "lower 5 then upper 9", joined ({ juce::MPEMessages::setLowerZone (5), juce::MPEMessages::setUpperZone (9) }) },
        { "upper zone of 15", juce::MPEMessages::setUpperZone (15) },
        { "no zones", juce::MPEMessages::clearAllZones() },
        { "member bend range", juce::MPEMessages::setLowerZonePerNotePitchbendRange (12) },
        { "master bend range", juce::MPEMessages::setLowerZoneMasterPitchbendRange (7) },
        { "a whole layout", juce::MPEMessages::setZoneLayout (juce::MPEZoneLayout (juce::MPEZone (juce::MPEZone::Type::lower, 4, 36, 3),
                                                                                  juce::MPEZone (juce::MPEZone::Type::upper, 6, 60, 5))) },
    };

    for (const auto& c : cases)
    {
        MpeInstrument fresh;
        fresh.setMpeEnabled (true);
        // A copy of the instrument's starting layout, not an empty one: messages that only change
        // a bend range need a zone to act on.
        auto expected = fresh.getZoneLayout();
        expected.processNextMidiBuffer (c.messages);

        fresh.processMpeInput (c.messages);
        EXPECT_TRUE (fresh.getZoneLayout() == expected) << c.what;
    }

    // The upper zone of 7 in detail: the lower zone gives way to it (7 members left), channel 16 is its master.
    instrument.setMpeEnabled (true);
    instrument.processMpeInput (juce::MPEMessages::setUpperZone (7));
    const auto layout = instrument.getZoneLayout();
    EXPECT_EQ (layout.getUpperZone().numMemberChannels, 7);
    // Two masters leave 14 member channels. The upper zone takes 9 to 15, so the lower one keeps 2
    // to 8.
    EXPECT_EQ (layout.getLowerZone().numMemberChannels, 7);
    EXPECT_TRUE (instrument.isMasterChannel (16));
    EXPECT_TRUE (instrument.isMemberChannel (9));
    EXPECT_TRUE (instrument.isMemberChannel (8));

    // A member channel of the upper zone bends its own note by the zone's note range, and only that note.
    play ({ juce::MidiMessage::noteOn (12, 60, 0.8f), juce::MidiMessage::noteOn (3, 64, 0.8f) });
    play ({ juce::MidiMessage::pitchWheel (12, 16383) });
    EXPECT_NEAR (instrument.findNote (12, 60).totalPitchbendInSemitones, 48.0f, 1.0e-2f);
    // Channel 3 lies in the lower zone and must not notice a bend in the upper one.
    EXPECT_EQ (instrument.findNote (3, 64).totalPitchbendInSemitones, 0.0f);
}

TEST_F (MpeInstrumentFixture, AnAnnouncementSplitOverSubBlocksIsStillFollowed)
{
    instrument.setMpeEnabled (true);
    // Each controller of the announcement arrives in a call of its own, so the selected parameter
    // number has to be remembered from one call to the next.
    for (const auto metadata : juce::MPEMessages::setLowerZone (3))
        play ({ metadata.getMessage() });

    EXPECT_EQ (instrument.getZoneLayout().getLowerZone().numMemberChannels, 3);
}

TEST_F (MpeInstrumentFixture, PitchBendRangesFromZoneMessagesStayWithinNinetySixSemitones)
{
    instrument.setMpeEnabled (true);

    // Semitones with cents: the semitones count. A range beyond 96 is limited to 96.
    instrument.processMpeInput (rangeWithCentsFirst (2, 24));
    // Taken unscaled, the 14-bit reading of 3072 would be cut to the limit of 96 instead of giving
    // 24.
    EXPECT_EQ (instrument.getZoneLayout().getLowerZone().perNotePitchbendRange, 24);

    instrument.processMpeInput (juce::MPEMessages::setLowerZoneMasterPitchbendRange (120));
    EXPECT_EQ (instrument.getZoneLayout().getLowerZone().masterPitchbendRange, 96);

    // A range change keeps the notes; the next bend uses the new range.
    play ({ juce::MidiMessage::noteOn (2, 60, 0.8f) });
    play ({ juce::MidiMessage::pitchWheel (2, 16383) });
    EXPECT_TRUE (listener.released.empty());
    // Full bend now moves the note by the announced 24 semitones and not by the default 48.
    EXPECT_NEAR (instrument.findNote (2, 60).totalPitchbendInSemitones, 24.0f, 1.0e-2f);
}

TEST_F (MpeInstrumentFixture, WithMpeOffZoneMessagesChangeNothing)
{
    play ({ juce::MidiMessage::noteOn (9, 60, 0.8f) });
    instrument.processMpeInput (joined ({ juce::MPEMessages::setLowerZone (7), juce::MPEMessages::setUpperZone (3) }));

    EXPECT_FALSE (instrument.isMpeEnabled());
    // A zone of seven members would have shut channel 9 out; with MPE off it stays usable and its
    // note plays on.
    EXPECT_TRUE (instrument.isUsingChannel (9));
    EXPECT_TRUE (instrument.findNote (9, 60).isValid());

    // Switching MPE on starts from the instrument's own layout, not from what was announced.
    instrument.setMpeEnabled (true);
    const auto layout = instrument.getZoneLayout();
    EXPECT_EQ (layout.getLowerZone().numMemberChannels, MpeInstrument::numMemberChannels);
    EXPECT_FALSE (layout.getUpperZone().isActive());
}
