/*
 * Feeds timed key presses and releases through the chord generator and compares the notes that
 * come out, sample by sample, with worked-out lists. A test hands its events to a render helper,
 * which cuts the time into slices and has the generator rewrite each slice's MIDI buffer in place.
 * Chords held at the end of one render call are still held in the next, and some tests rely on
 * this. A second fixture chains the generator with the arpeggiator in both orders. The last tests
 * watch the buffer storage and check the chord tables.
 */
#include "synth/Chords.h"

#include "parameters/ValueTextTables.h"
#include "synth/Arp.h"

#include "NoteGeneratorTestHelpers.h"

#include <gtest/gtest.h>

#include <set>

using namespace osmira::midi;
using namespace osmira::midi::testing;

namespace
{
// Indices into the chord type table. The table test at the end pins 16 and 17 to their names and
// intervals.
constexpr int major = 0;
constexpr int thirteenth = 16;
constexpr int octave = 17;

// The sign of strumMs gives the direction: positive plays from the lowest note up, negative from
// the highest down. Fields not set here keep their defaults.
Chords::Settings chordSettings (int chordType = major, int strumMs = 0)
{
    Chords::Settings settings;
    settings.enabled = true;
    settings.chordType = chordType;
    settings.strumMs = strumMs;
    return settings;
}

class ChordsTest : public ::testing::Test
{
protected:
    void SetUp() override { chords.prepare (sampleRate, sliceLength); }

    // Event times count from the start of each call, while the generator's state carries over. A
    // key pressed in one call can therefore be released in the next.
    std::vector<NoteEvent> render (const Chords::Settings& settings, std::vector<TimedEvent> input, int totalSamples)
    {
        return renderSlices ([&] (juce::MidiBuffer& midi, int n) { chords.process (midi, n, settings); }, std::move (input),
                             totalSamples);
    }

    Chords chords;
};
} // namespace

TEST_F (ChordsTest, StrumSpacesAndOrdersTheChordNotes)
{
    struct Case
    {
        int strumMs;
        std::vector<int> notes;
        std::vector<int> times;
    };

    // Key 60 at sample 1000; 20 ms at 48 kHz = 960 samples.
    const std::vector<Case> cases{
        {0, {60, 64, 67}, {1000, 1000, 1000}},
        {20, {60, 64, 67}, {1000, 1960, 2920}},
        {-20, {67, 64, 60}, {1000, 1960, 2920}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.strumMs);
        // The key is never released, so without the reset the next case would press a key that is
        // still held.
        chords.reset();

        // The last note is due at 2920, so 4000 samples cover the whole strum.
        const auto ons = onlyNoteOns (render (chordSettings (major, c.strumMs), {keyDown (1000, 60)}, 4000));

        EXPECT_EQ (notesOf (ons), c.notes);
        EXPECT_EQ (timesOf (ons), c.times);
    }
}

TEST_F (ChordsTest, ReleaseEndsTheChordAndDropsNotesNotYetDue)
{
    // 100 ms strum: notes due at 0, 4800 and 9600; the key is released 10 ms (480 samples) in.
    const auto events = render (chordSettings (major, 100), {keyDown (0, 60), keyUp (480, 60, 1, 64)}, 12000);

    // Only the root has sounded by sample 480, so it gets the only note-off. Rendering on to 12000
    // passes both later due times, so a note that was not dropped would show up here. The key-up's
    // velocity of 64 does not reach the message, which carries 0.
    const std::vector<NoteEvent> expected{{0, true, 60, 1, 100}, {480, false, 60, 1, 0}};
    EXPECT_EQ (events, expected);
    EXPECT_EQ (chords.getNumPendingNotes(), 0);
}

TEST_F (ChordsTest, ThirteenthFillsAllSevenSlotsOfTheKey)
{
    const auto events = render (chordSettings (thirteenth), {keyDown (0, 48)}, 64);

    EXPECT_EQ (notesOf (onlyNoteOns (events)), (std::vector<int>{48, 52, 55, 58, 62, 65, 69}));
    EXPECT_EQ (chords.getKeyRecord (48, 1).count, 7);

    // The chord is still held from the call above. With no new press, the result can hold nothing
    // but its note-offs.
    const auto offs = render (chordSettings (thirteenth), {keyUp (10, 48)}, 64);
    EXPECT_EQ (offs.size(), 7u);
    EXPECT_EQ (chords.getKeyRecord (48, 1).count, 0);
}

TEST_F (ChordsTest, ChordNotesBeyondTheMidiRangeAreLeftOut)
{
    // The octave above 120 would be 132, beyond 127. What remains is the key's own note-on and
    // note-off, hence 120 twice.
    EXPECT_EQ (notesOf (render (chordSettings (octave), {keyDown (0, 120), keyUp (100, 120)}, 200)),
               (std::vector<int>{120, 120}));

    // 13th on 110: 110 114 117 120 124 127, and 131 is dropped, also when strumming downwards.
    chords.reset();
    // One millisecond is 48 samples. The dropped 131 would have come first in a downward strum,
    // but it takes up no step: 127 starts at 0, and the sixth note follows at 5 * 48 = 240.
    const auto ons = onlyNoteOns (render (chordSettings (thirteenth, -1), {keyDown (0, 110)}, 400));
    EXPECT_EQ (notesOf (ons), (std::vector<int>{127, 124, 120, 117, 114, 110}));
    EXPECT_EQ (timesOf (ons), (std::vector<int>{0, 48, 96, 144, 192, 240}));
}

TEST_F (ChordsTest, SameKeyOnTwoChannelsKeepsTwoChordsReleasedOnTheirOwnChannels)
{
    const auto events =
        render (chordSettings(), {keyDown (0, 60, 2), keyDown (10, 60, 3), keyUp (100, 60, 2), keyUp (200, 60, 3)}, 300);

    std::vector<NoteEvent> offs;

    // If chords were kept by note number alone, the release on channel 2 would also end the chord
    // on channel 3.
    for (const auto& event : events)
        if (!event.isOn)
            offs.push_back (event);

    const std::vector<NoteEvent> expected{
        {100, false, 60, 2, 0}, {100, false, 64, 2, 0}, {100, false, 67, 2, 0},
        {200, false, 60, 3, 0}, {200, false, 64, 3, 0}, {200, false, 67, 3, 0},
    };
    EXPECT_EQ (offs, expected);
}

TEST_F (ChordsTest, PressingTheKeyAgainRestartsItsChord)
{
    const auto events = render (chordSettings(), {keyDown (0, 60), keyDown (500, 60, 1, 90)}, 600);

    // Three note-ons of the first press, then three note-offs and three note-ons at 500. The check
    // must stop the test on failure, since the next line skips the first three events.
    ASSERT_EQ (events.size(), 9u);
    const std::vector<NoteEvent> restart (events.begin() + 3, events.end());
    // The old notes must end before the new ones start at the same sample; in the reverse order
    // the note-offs would cut the new chord.
    const std::vector<NoteEvent> expected{
        {500, false, 60, 1, 0}, {500, false, 64, 1, 0}, {500, false, 67, 1, 0},
        {500, true, 60, 1, 90}, {500, true, 64, 1, 90}, {500, true, 67, 1, 90},
    };
    EXPECT_EQ (restart, expected);
    EXPECT_EQ (chords.getKeyRecord (60, 1).count, 3);
}

TEST_F (ChordsTest, AChordShorterThanASliceStillSounds)
{
    const auto events = render (chordSettings(), {keyDown (2, 60), keyUp (9, 60)}, 32);

    EXPECT_EQ (events.size(), 6u);
    EXPECT_EQ (timesOf (onlyNoteOns (events)), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ (events.back().time, 9);
}

TEST_F (ChordsTest, RecordsCarryTheKeyAndTheReleaseVelocity)
{
    auto settings = chordSettings();
    std::vector<GeneratedNoteRecord> ons, offs;

    // Calls the generator directly to copy its records after each slice, because the rendered
    // events do not tell which key a note came from.
    renderSlices (
        [&] (juce::MidiBuffer& midi, int n)
        {
            chords.process (midi, n, settings);
            const auto& records = chords.getRecords();

            for (int i = 0; i < records.getNoteOnRecords().size(); ++i)
                ons.push_back (records.getNoteOnRecords()[i]);

            for (int i = 0; i < records.getNoteOffRecords().size(); ++i)
                offs.push_back (records.getNoteOffRecords()[i]);
        },
        {keyDown (0, 60, 5, 127), keyUp (40, 60, 5, 127)}, 64);

    ASSERT_EQ (ons.size(), 3u);
    EXPECT_EQ (ons[1].note, 64);
    EXPECT_EQ (ons[1].channel, 5);
    EXPECT_EQ (ons[1].source.note, 60);
    EXPECT_EQ (ons[1].source.channel, 5);

    ASSERT_EQ (offs.size(), 3u);
    EXPECT_EQ (offs[2].note, 67);
    EXPECT_EQ (offs[2].channel, 5);
    EXPECT_FLOAT_EQ (offs[2].velocity, 1.0f); // the key's release velocity; the message itself carries 0
    EXPECT_EQ (offs[2].source.note, 60);
}

TEST_F (ChordsTest, SoundingChordNotesLeadBackToTheirKey)
{
    render (chordSettings(), {keyDown (0, 60, 4), keyDown (0, 62, 5)}, 32);

    // Key 60 on channel 4 sounds 60 64 67, and key 62 on channel 5 sounds 62 66 69. So 67 leads to
    // a key on channel 4 only, and a lookup without a match gives null.
    const auto* source = chords.findKeyPlaying (67, 4);
    ASSERT_NE (source, nullptr);
    EXPECT_EQ (source->note, 60);
    EXPECT_EQ (chords.findKeyPlaying (67, 5), nullptr);
    ASSERT_NE (chords.findKeyPlaying (69, 5), nullptr);
    EXPECT_EQ (chords.findKeyPlaying (69, 5)->note, 62);
}

TEST_F (ChordsTest, OffPassesEverythingAndForgetsChords)
{
    render (chordSettings(), {keyDown (0, 60)}, 32);
    ASSERT_EQ (chords.getKeyRecord (60, 1).count, 3);

    Chords::Settings off;
    // With default settings events pass unchanged: 62 gets no chord, and the release of 60 stays a
    // single note-off. The record is emptied as well.
    const auto events = render (off, {keyUp (5, 60), keyDown (7, 62)}, 32);

    EXPECT_EQ (events, (std::vector<NoteEvent>{{5, false, 60, 1, 0}, {7, true, 62, 1, 100}}));
    EXPECT_EQ (chords.getKeyRecord (60, 1).count, 0);
}

TEST_F (ChordsTest, UnknownChordTypePlaysTheKeyAlone)
{
    EXPECT_EQ (notesOf (render (chordSettings (99), {keyDown (0, 60)}, 32)), (std::vector<int>{60}));
}

// The two orders of the layer: PRE-ARP runs the chords first, POST-ARP the arpeggiator first.
class NoteGeneratorOrderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        arp.prepare (sampleRate, sliceLength);
        chords.prepare (sampleRate, sliceLength);
        arpSettings.enabled = true;
        arpSettings.rate = 12; // "1/16"
        chordSettingsFor.enabled = true;
        chordSettingsFor.arpEnabled = true;
    }

    std::vector<NoteEvent> render (std::vector<TimedEvent> input, int totalSamples)
    {
        return renderSlices (
            [&] (juce::MidiBuffer& midi, int n)
            {
                // Both generators rewrite the same buffer, so the second one works on the output
                // of the first.
                if (chordSettingsFor.position == (int)Chords::Position::preArp)
                {
                    chords.process (midi, n, chordSettingsFor);
                    arp.process (midi, n, arpSettings);
                }
                else
                {
                    arp.process (midi, n, arpSettings);
                    chords.process (midi, n, chordSettingsFor);
                }
            },
            std::move (input), totalSamples);
    }

    // Must stay above arp, which is constructed from it; members are initialised in the order of
    // declaration.
    osmira::dsp::DawSyncHandler tempoHandler;
    Arp arp{tempoHandler, [] { return 0.0f; }};
    Chords chords;
    Arp::Settings arpSettings;
    Chords::Settings chordSettingsFor;
};

TEST_F (NoteGeneratorOrderTest, PreArpArpeggiatesTheChordAndIgnoresTheStrum)
{
    chordSettingsFor.position = (int)Chords::Position::preArp;
    chordSettingsFor.strumMs = 50;

    const auto ons = onlyNoteOns (render ({keyDown (0, 60)}, 24000));

    // Steps are 6000 samples apart, a 1/16 at 120 BPM, and the fourth wraps round to the root. A
    // strum of 50 ms would be 2400 samples, which shows in none of the times.
    EXPECT_EQ (notesOf (ons), (std::vector<int>{60, 64, 67, 60}));
    EXPECT_EQ (timesOf (ons), (std::vector<int>{0, 6000, 12000, 18000}));
}

TEST_F (NoteGeneratorOrderTest, PostArpTurnsEveryStepIntoAStrummedChord)
{
    chordSettingsFor.position = (int)Chords::Position::postArp;
    chordSettingsFor.strumMs = 20;

    const auto events = render ({keyDown (0, 60)}, 12000);

    // Each step's chord is strummed 960 samples apart and released with the step's note-off at 3000.
    const std::vector<NoteEvent> expected{
        {0, true, 60, 1, 100},    {960, true, 64, 1, 100}, {1920, true, 67, 1, 100}, {3000, false, 60, 1, 0},
        {3000, false, 64, 1, 0},  {3000, false, 67, 1, 0}, {6000, true, 60, 1, 100}, {6960, true, 64, 1, 100},
        {7920, true, 67, 1, 100}, {9000, false, 60, 1, 0}, {9000, false, 64, 1, 0},  {9000, false, 67, 1, 0},
    };
    EXPECT_EQ (events, expected);
}

TEST_F (ChordsTest, HeavyTrafficNeverGrowsTheSliceStorage)
{
    juce::MidiBuffer slice;
    slice.ensureSize ((size_t)Chords::getRequiredMidiBufferBytes (sliceLength));
    // A buffer that has to grow normally moves to a new address, so collecting the data pointer
    // after each call reveals any growth.
    std::set<const juce::uint8*> storage{slice.data.getRawDataPointer()};
    const auto settings = chordSettings (thirteenth, 100);

    for (int round = 0; round < 2; ++round)
    {
        // 128 strummed 13th chords start in one slice, then all are released in one slice.
        slice.clear();

        // Channels cycle through 1 to 16, for example note 17 on channel 2. Every note number is
        // used once, so no press restarts another chord.
        for (int note = 0; note < 128; ++note)
            slice.addEvent (juce::MidiMessage::noteOn (1 + note % 16, note, (juce::uint8)100), 0);

        chords.process (slice, sliceLength, settings);
        storage.insert (slice.data.getRawDataPointer());

        // Empty slices let time pass so that strummed notes come due. A full chord needs 6 * 4800
        // = 28800 samples to its last note.
        for (int i = 0; i < 200; ++i)
        {
            slice.clear();
            chords.process (slice, sliceLength, settings);
            storage.insert (slice.data.getRawDataPointer());
        }

        slice.clear();

        for (int note = 0; note < 128; ++note)
            slice.addEvent (juce::MidiMessage::noteOff (1 + note % 16, note), 1);

        chords.process (slice, sliceLength, settings);
        storage.insert (slice.data.getRawDataPointer());

        // More than 128 events means that more than the roots had sounded and were released. Notes
        // not yet due are dropped, so none stay pending.
        EXPECT_GT (slice.getNumEvents(), 128);
        EXPECT_EQ (chords.getNumPendingNotes(), 0);
    }

    // Only the two reserved blocks (the layer's and the generator's own) ever held the events.
    EXPECT_EQ (storage.size(), 2u);
}

TEST (ChordTables, OneChordTypePerName)
{
    EXPECT_EQ (osmira::tables::chordTypeNames.size(), Chords::numChordTypes);
    EXPECT_EQ (osmira::tables::chordTypeNames[thirteenth], "13th");
    EXPECT_EQ (osmira::tables::chordTypeNames[octave], "Octave");

    std::array<int, Chords::maxChordNotes> intervals{};
    // The call fills the caller's array and returns how many entries count. The last one, 21, is
    // what puts 69 on top of key 48.
    EXPECT_EQ (Chords::getChordIntervals (thirteenth, intervals), 7);
    EXPECT_EQ (intervals[6], 21);
    EXPECT_EQ (Chords::getChordIntervals (octave, intervals), 2);
    EXPECT_EQ (intervals[1], 12);
}
