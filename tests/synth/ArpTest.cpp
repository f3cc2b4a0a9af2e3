/*
 * Feeds timed key events through an arpeggiator in short slices and compares the notes that come
 * out, sample by sample, with positions worked out by hand. The fixture owns a tempo handler and
 * an arpeggiator whose random draws come from a script held at file level, so the chance and
 * random-mode results are exact. The arpeggiator keeps its held keys and step position from one
 * run to the next: loops over cases reset it first, while some tests carry on from the earlier run
 * on purpose. The last two tests check the pattern, rate and mode tables against their display
 * texts.
 */
#include "synth/Arp.h"
#include "synth/ArpPatterns.h"

#include "parameters/ValueTextTables.h"

#include "NoteGeneratorTestHelpers.h"

#include <gtest/gtest.h>

#include <set>

#include <cmath>
#include <limits>

using namespace osmira::midi;
using namespace osmira::midi::testing;

namespace
{
// A scripted random source: returns the queued values in turn, then 0.5.
std::vector<float> scriptedValues;
// Position of the next draw. A test that refills the script after draws were taken has to set this
// back to 0 too, or the new values are skipped.
size_t scriptedIndex = 0;

float scriptedRandom()
{
    return scriptedIndex < scriptedValues.size() ? scriptedValues[scriptedIndex++] : 0.5f;
}

// Index into the rate table, not a length.
constexpr int rate1_16 = 12; // "1/16": 0.25 beats, 6000 samples at 120 BPM and 48 kHz

// Fields not set here keep the defaults of Arp::Settings, and the expected values lean on them:
// the 3000-sample notes in 6000-sample steps come from the default gate.
Arp::Settings arpSettings (Arp::Mode mode = Arp::Mode::up, int octave = 0)
{
    Arp::Settings settings;
    settings.enabled = true;
    settings.rate = rate1_16;
    settings.mode = (int)mode;
    settings.octave = octave;
    return settings;
}

class ArpTest : public ::testing::Test
{
protected:
    // The script outlives the fixture object, so leftovers of an earlier test are dropped here
    // before the arpeggiator can draw from them.
    void SetUp() override
    {
        scriptedValues.clear();
        scriptedIndex = 0;
        arp.prepare (sampleRate, sliceLength);
    }

    // Event times count from the start of this run, but the arpeggiator goes on from where the
    // last run left it: keys still held keep playing. The end is exclusive, so a step due exactly
    // at `totalSamples` is not rendered; tests that want it ask for one sample more.
    std::vector<NoteEvent> render (const Arp::Settings& settings, std::vector<TimedEvent> input, int totalSamples,
                                   std::vector<TimedEvent>* otherEvents = nullptr)
    {
        return renderSlices ([&] (juce::MidiBuffer& midi, int n) { arp.process (midi, n, settings); }, std::move (input),
                             totalSamples, otherEvents);
    }

    // Declared before the arpeggiator, which refers to it and leaves its listener list on
    // destruction; members are destroyed in reverse order, so the handler is still there then.
    osmira::dsp::DawSyncHandler tempoHandler;
    Arp arp{tempoHandler, &scriptedRandom};
};

// Presses the keys one sample apart, in the order given, and never releases them. That order is
// what the assign mode plays. The other modes still start on their own first note at sample 0,
// even if its key comes a sample or two later in the slice.
std::vector<TimedEvent> heldChord (std::initializer_list<int> notes)
{
    std::vector<TimedEvent> input;
    int time = 0;

    for (const int note : notes)
        input.push_back (keyDown (time++, note));

    return input;
}
} // namespace

TEST_F (ArpTest, SixteenthsStepEvery6000SamplesWithHalfGateNotes)
{
    const auto events = render (arpSettings(), {keyDown (0, 60)}, 30000);

    std::vector<NoteEvent> expected;

    for (int step = 0; step < 5; ++step)
    {
        // Fields are time, on or off, note, channel and velocity. Step 2, for example, sounds from
        // 12000 to 15000.
        expected.push_back ({step * 6000, true, 60, 1, 100});
        expected.push_back ({step * 6000 + 3000, false, 60, 1, 0});
    }

    EXPECT_EQ (events, expected);
}

TEST_F (ArpTest, EveryRateGivesItsStepLengthAt120Bpm)
{
    // Samples per step = beats x 24000 (one beat at 120 BPM and 48 kHz).
    const std::array<int, Arp::numRates> expectedSamples{96000, 72000, 64000, 48000, 36000, 32000, 24000, 18000,
                                                         16000, 12000, 9000,  8000,  6000,  4500,  4000,  3000};

    for (int rate = 0; rate < Arp::numRates; ++rate)
    {
        SCOPED_TRACE (rate);
        // The key of the previous rate was never released; without the reset it would still be
        // held and its step timing would carry over.
        arp.reset();
        auto settings = arpSettings();
        settings.rate = rate;

        // The extra sample lets the third onset in: at 6000 samples per step the run is 12001 long
        // and holds onsets at 0, 6000 and 12000.
        const auto ons = onlyNoteOns (render (settings, {keyDown (0, 60)}, 2 * expectedSamples[(size_t)rate] + 1));

        ASSERT_EQ (ons.size(), 3u);
        EXPECT_EQ (ons[1].time - ons[0].time, expectedSamples[(size_t)rate]);
        EXPECT_EQ (ons[2].time - ons[1].time, expectedSamples[(size_t)rate]);
    }
}

TEST_F (ArpTest, ModesAndOctaveRangesVisitTheHeldNotesInOrder)
{
    struct Case
    {
        Arp::Mode mode;
        int octave;
        // Most rows run one note past the cycle to show the wrap. A negative octave plays the held
        // notes first and then the lower ones. Up-down turns round inside each octave before
        // moving on, without repeating the end notes: 60 64 67 64, then 72 76 79 76.
        std::vector<int> notes;
    };

    const std::vector<Case> cases{
        {Arp::Mode::up, 0, {60, 64, 67, 60}},
        {Arp::Mode::up, 1, {60, 64, 67, 72, 76, 79, 60}},
        {Arp::Mode::up, 2, {60, 64, 67, 72, 76, 79, 84, 88, 91, 60}},
        {Arp::Mode::up, -1, {60, 64, 67, 48, 52, 55, 60}},
        {Arp::Mode::down, 1, {67, 64, 60, 79, 76, 72, 67}},
        {Arp::Mode::down, -1, {67, 64, 60, 55, 52, 48, 67}},
        {Arp::Mode::upDown, 0, {60, 64, 67, 64, 60, 64, 67, 64}},
        {Arp::Mode::upDown, 1, {60, 64, 67, 64, 72, 76, 79, 76, 60}},
        {Arp::Mode::assign, 0, {67, 60, 64, 67}}, // played order: G, C, E
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("mode " + std::to_string ((int)c.mode) + " octave " + std::to_string (c.octave));
        arp.reset();

        // One step per expected note: ten notes give 60000 samples, with the last onset at 54000.
        const int length = (int)c.notes.size() * 6000;
        const auto ons = onlyNoteOns (render (arpSettings (c.mode, c.octave), heldChord ({67, 60, 64}), length));

        EXPECT_EQ (notesOf (ons), c.notes);
    }
}

TEST_F (ArpTest, UpDownWithOneNoteRepeatsIt)
{
    // Three held notes make an up-down cycle of four steps, twice the count less two. The same sum
    // gives zero for a single note, so this case must still yield a usable cycle.
    const auto ons = onlyNoteOns (render (arpSettings (Arp::Mode::upDown), {keyDown (0, 60)}, 18000));
    EXPECT_EQ (notesOf (ons), (std::vector<int>{60, 60, 60}));
}

TEST_F (ArpTest, RandomModeDrawsChanceThenNote)
{
    // Per played step: first the chance draw, then the note draw (index = floor(y x 3)).
    scriptedValues = {0.0f, 0.9f, 0.0f, 0.0f, 0.0f, 0.5f};
    // Three steps use up the six values: 0.9 x 3 = 2.7 picks index 2 (67), 0.0 picks index 0 (60)
    // and 0.5 x 3 = 1.5 picks index 1 (64). The 0.0 before each is the chance draw, which lets the
    // step play.
    const auto ons = onlyNoteOns (render (arpSettings (Arp::Mode::random), heldChord ({60, 64, 67}), 18000));
    EXPECT_EQ (notesOf (ons), (std::vector<int>{67, 60, 64}));
}

TEST_F (ArpTest, PatternOneRestOneSoundsStepsOneAndThree)
{
    auto settings = arpSettings();
    settings.pattern = 4; // 1 0 1

    // Six steps are two passes through the three-step pattern, with rests at 6000 and 24000.
    const auto ons = onlyNoteOns (render (settings, heldChord ({60, 64, 67}), 36000));

    // The step index runs on through rests: E falls on the rests.
    EXPECT_EQ (timesOf (ons), (std::vector<int>{0, 12000, 18000, 30000}));
    EXPECT_EQ (notesOf (ons), (std::vector<int>{60, 67, 60, 67}));
}

TEST_F (ArpTest, ChanceDecidesEachPlayedStep)
{
    struct Case
    {
        float chance;
        // One draw per step, and the step plays when the draw is below the chance. At 0.5, 0.3 and
        // 0.49 play while 0.7 and 0.5 itself do not; at 0 even a draw of 0.0 stays silent.
        std::vector<float> draws;
        std::vector<int> times;
    };

    const std::vector<Case> cases{
        {0.0f, {0.0f, 0.0f, 0.0f, 0.0f}, {}},
        {1.0f, {0.999999f, 0.5f, 0.0f, 0.9f}, {0, 6000, 12000, 18000}},
        {0.5f, {0.3f, 0.7f, 0.49f, 0.5f}, {0, 12000}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chance);
        arp.reset();
        scriptedValues = c.draws;
        scriptedIndex = 0;

        auto settings = arpSettings();
        settings.chance = c.chance;

        EXPECT_EQ (timesOf (onlyNoteOns (render (settings, {keyDown (0, 60)}, 24000))), c.times);
    }
}

TEST_F (ArpTest, ChanceExtremesWithTheEngineRandomSource)
{
    // Made without a random function, so it draws from its own source. Real draws must stay below
    // 1, or a chance of 1 would lose steps.
    Arp engineArp{tempoHandler};
    engineArp.prepare (sampleRate, sliceLength);

    for (const float chance : {0.0f, 1.0f})
    {
        engineArp.reset();
        auto settings = arpSettings();
        settings.rate = 15; // "1/32": 3000 samples
        settings.chance = chance;

        const auto ons = onlyNoteOns (renderSlices (
            [&] (juce::MidiBuffer& midi, int n) { engineArp.process (midi, n, settings); }, {keyDown (0, 60)}, 300000));

        // 300000 samples hold 100 steps of 3000.
        EXPECT_EQ (ons.size(), chance > 0.5f ? 100u : 0u);
    }
}

TEST_F (ArpTest, SwingDelaysEverySecondStepAndShortensItsGate)
{
    auto settings = arpSettings();
    settings.swing = 0.5f;

    const auto events = render (settings, {keyDown (0, 60)}, 24000);

    // Swung steps start 3000 samples late; their gate is half of the remaining 3000.
    const std::vector<NoteEvent> expected{
        {0, true, 60, 1, 100},     {3000, false, 60, 1, 0},  {9000, true, 60, 1, 100},  {10500, false, 60, 1, 0},
        {12000, true, 60, 1, 100}, {15000, false, 60, 1, 0}, {21000, true, 60, 1, 100}, {22500, false, 60, 1, 0},
    };
    EXPECT_EQ (events, expected);

    // Starts the step count again, so that the run without swing begins at 0 with a fresh key.
    arp.reset();
    settings.swing = 0.0f;
    EXPECT_EQ (timesOf (onlyNoteOns (render (settings, {keyDown (0, 60)}, 24000))), (std::vector<int>{0, 6000, 12000, 18000}));
}

TEST_F (ArpTest, FullGateEndsTheNoteWhereTheNextBegins)
{
    auto settings = arpSettings();
    settings.gateLength = 1.0f;

    const auto events = render (settings, heldChord ({60, 64}), 12001);

    // The order at equal times matters too: the note-off comes before the next note-on. Were it
    // the other way round, a repeated pitch would be cut off as soon as it began.
    const std::vector<NoteEvent> expected{
        {0, true, 60, 1, 100},    {6000, false, 60, 1, 0},   {6000, true, 64, 1, 100},
        {12000, false, 64, 1, 0}, {12000, true, 60, 1, 100},
    };
    EXPECT_EQ (events, expected);
}

TEST_F (ArpTest, ReleasingTheLastKeyStopsAtOnceAndTheNextKeyRestarts)
{
    // 7000 lies in the slice starting at 6976; the next key at 20010 in the slice starting at 20000.
    const auto events = render (arpSettings(), {keyDown (0, 60), keyUp (7000, 60), keyDown (20010, 64)}, 26001);

    // The release cuts the second note at the start of its slice instead of at 9000, where its
    // gate would end. The new key starts its own timing at 20000 rather than waiting for the old
    // grid's 24000.
    const std::vector<NoteEvent> expected{
        {0, true, 60, 1, 100},     {3000, false, 60, 1, 0},  {6000, true, 60, 1, 100},  {6976, false, 60, 1, 0},
        {20000, true, 64, 1, 100}, {23000, false, 64, 1, 0}, {26000, true, 64, 1, 100},
    };
    EXPECT_EQ (events, expected);
}

TEST_F (ArpTest, SameKeyOnTwoChannelsIsHeldTwice)
{
    const auto events = render (arpSettings(), {keyDown (0, 60, 1), keyDown (1, 60, 2), keyUp (13000, 60, 1)}, 24001);
    const auto ons = onlyNoteOns (events);

    std::vector<int> channels;

    for (const auto& on : ons)
        channels.push_back (on.channel);

    // The two keys alternate until channel 1 is released at 13000; the steps at 18000 and 24000
    // then both belong to channel 2.
    EXPECT_EQ (channels, (std::vector<int>{1, 2, 1, 2, 2}));
}

TEST_F (ArpTest, NotesShiftedOutOfRangeAreRestsNotOtherPitches)
{
    // One octave above 120 is 132, beyond the MIDI limit of 127, so every second step has no valid
    // note. It still takes its 6000 samples.
    const auto events = render (arpSettings (Arp::Mode::up, 1), {keyDown (0, 120)}, 30000);

    EXPECT_EQ (timesOf (onlyNoteOns (events)), (std::vector<int>{0, 12000, 24000}));

    for (const auto& event : events)
        EXPECT_EQ (event.note, 120);
}

TEST_F (ArpTest, InvalidTempoNeverGivesAZeroOrEndlessStep)
{
    const double invalid[]{0.0, -10.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};

    // The handler refuses them, and a listener tempo that is invalid anyway counts as 120 BPM.
    for (const double bad : invalid)
        tempoHandler.setTempo (bad, juce::sendNotificationSync);

    EXPECT_EQ (arp.tempo.load(), 120.0);

    for (const double bad : invalid)
    {
        // Written straight into the arpeggiator, past the handler's own refusal, to reach its
        // fallback.
        arp.tempo = bad;
        EXPECT_EQ (arp.getStepLengthInSamples (rate1_16), 6000);
    }

    // Four beats at this tempo come to about 1.2e19 samples, far more than an int holds, so the
    // length has to be limited before it is converted.
    arp.tempo = 1.0e-12;
    EXPECT_GE (arp.getStepLengthInSamples (0), 1);
    EXPECT_LE (arp.getStepLengthInSamples (0), 1 << 30);
    EXPECT_EQ (onlyNoteOns (render (arpSettings(), {keyDown (0, 60)}, 1000)).size(), 1u);

    // The next step was scheduled under the tiny tempo, far beyond the next 64 samples; without
    // the reset it would not come in this run.
    arp.reset();
    arp.tempo = 1.0e12;
    // The computed length is far below one sample. The lower limit of 1 keeps the steps advancing,
    // which gives one onset per sample in the next check.
    EXPECT_EQ (arp.getStepLengthInSamples (15), 1);
    EXPECT_EQ (onlyNoteOns (render (arpSettings(), {keyDown (0, 60)}, 64)).size(), 64u);
}

TEST_F (ArpTest, TempoFromTheHandlerSetsTheStepLength)
{
    tempoHandler.setTempo (90.0, juce::sendNotificationSync);
    // 0.25 beats x 60 / 90 x 48000 = 8000. The synchronous notification means the listener has the
    // new tempo by now.
    EXPECT_EQ (arp.getStepLengthInSamples (rate1_16), 8000);
    EXPECT_EQ (timesOf (onlyNoteOns (render (arpSettings(), {keyDown (0, 60)}, 16001))), (std::vector<int>{0, 8000, 16000}));

    // The step already scheduled (7999 samples after the end of that run) keeps its place; the new
    // length applies from there.
    tempoHandler.setTempo (120.0, juce::sendNotificationSync);
    // No input is needed, as the key from the first run is still held. The pending step was due at
    // 24000, and 24000 - 16001 = 7999; the next follows 6000 later.
    EXPECT_EQ (timesOf (onlyNoteOns (render (arpSettings(), {}, 14000))), (std::vector<int>{7999, 13999}));
}

TEST_F (ArpTest, LeavesTheTempoHandlerWhenDestroyed)
{
    // Measured rather than assumed, since the fixture's own arpeggiator may already be listening.
    const int before = tempoHandler.getNumListeners();
    {
        Arp other{tempoHandler};
        EXPECT_EQ (tempoHandler.getNumListeners(), before + 1);
    }
    EXPECT_EQ (tempoHandler.getNumListeners(), before);
}

TEST_F (ArpTest, OtherEventsPassThroughAtTheirPositions)
{
    std::vector<TimedEvent> others;
    render (
        arpSettings(),
        {keyDown (0, 60), {100, juce::MidiMessage::controllerEvent (1, 1, 64)}, {5000, juce::MidiMessage::pitchWheel (1, 9000)}},
        6000, &others);

    ASSERT_EQ (others.size(), 2u);
    EXPECT_EQ (others[0].time, 100);
    EXPECT_TRUE (others[0].message.isControllerOfType (1));
    EXPECT_EQ (others[1].time, 5000);
    EXPECT_EQ (others[1].message.getPitchWheelValue(), 9000);
}

TEST_F (ArpTest, RecordsTraceEachGeneratedNoteToItsKey)
{
    auto settings = arpSettings (Arp::Mode::up, 1);
    std::vector<GeneratedNoteRecord> ons;

    // Calls renderSlices directly because the records have to be read after each slice: they cover
    // only the latest process call.
    renderSlices (
        [&] (juce::MidiBuffer& midi, int n)
        {
            arp.process (midi, n, settings);

            for (int i = 0; i < arp.getNoteOnRecords().size(); ++i)
                ons.push_back (arp.getNoteOnRecords()[i]);
        },
        {keyDown (0, 60, 2, 127), keyDown (1, 64, 3, 64)}, 24000);

    // Four steps play 60, 64, 72 and 76, so the last two are the octave copies whose source must
    // still be the key pressed.
    ASSERT_EQ (ons.size(), 4u);
    EXPECT_EQ (ons[2].note, 72);
    EXPECT_EQ (ons[2].channel, 2);
    EXPECT_EQ (ons[2].source.note, 60);
    EXPECT_EQ (ons[2].source.channel, 2);
    EXPECT_FLOAT_EQ (ons[2].source.velocity, 1.0f);
    EXPECT_EQ (ons[3].note, 76);
    EXPECT_EQ (ons[3].source.note, 64);
    EXPECT_EQ (ons[3].source.channel, 3);
    EXPECT_FLOAT_EQ (ons[3].velocity, 64.0f / 127.0f);

    // The look-up finds a record once and moves past it.
    auto& list = arp.getNoteOnRecords();
    list.clear();
    list.append ({72, 1.0f, 2, {60, 1.0f, 2}});
    // Note and channel must both match, and a failed look-up must not use up the record: the next
    // call still finds it.
    EXPECT_EQ (list.takeNext (72, 3), nullptr);
    ASSERT_NE (list.takeNext (72, 2), nullptr);
    EXPECT_EQ (list.takeNext (72, 2), nullptr);
}

TEST_F (ArpTest, SwitchedOffWithKeysHeldReleasesThemAtTheNextNoteEvent)
{
    auto settings = arpSettings();
    renderSlices ([&] (juce::MidiBuffer& midi, int n) { arp.process (midi, n, settings); }, heldChord ({60, 64}), 1000);
    ASSERT_EQ (arp.getNumHeldNotes(), 2);

    settings.enabled = false;
    const auto events = render (settings, {keyDown (10, 70), keyUp (500, 70)}, 1000);

    // Only the first two and last two events are pinned down. The end of the generated note still
    // sounding from the first run may lie between them.
    ASSERT_GE (events.size(), 4u);
    EXPECT_EQ (events[0], (NoteEvent{0, false, 60, 1, 0}));
    EXPECT_EQ (events[1], (NoteEvent{0, false, 64, 1, 0}));
    EXPECT_EQ (events[events.size() - 2], (NoteEvent{10, true, 70, 1, 100}));
    EXPECT_EQ (events.back(), (NoteEvent{500, false, 70, 1, 0}));
    EXPECT_EQ (arp.getNumHeldNotes(), 0);
}

TEST_F (ArpTest, OffAndEmptyLeavesTheBufferUntouched)
{
    Arp::Settings settings;
    const auto events = render (settings, {keyDown (5, 60), keyUp (40, 60)}, 64);
    // The events keep their own positions, 5 and 40, instead of moving to a step or slice start.
    EXPECT_EQ (events, (std::vector<NoteEvent>{{5, true, 60, 1, 100}, {40, false, 60, 1, 0}}));
}

TEST_F (ArpTest, HeavyTrafficNeverGrowsTheSliceStorage)
{
    // The layer reserves its slice buffer once; the arpeggiator swaps storage with it every slice.
    juce::MidiBuffer slice;
    // Sized by the arpeggiator's own requirement, because after a swap this block becomes its
    // working storage.
    slice.ensureSize ((size_t)Arp::getRequiredMidiBufferBytes (sliceLength));
    // Collects the distinct addresses seen. Clearing a MidiBuffer keeps its allocation, so a new
    // address points to a buffer that had to grow.
    std::set<const juce::uint8*> storage{slice.data.getRawDataPointer()};

    auto settings = arpSettings();
    settings.rate = 15;

    // The second round begins without a reset, so its count of 512 also shows that switching off
    // emptied the held keys.
    for (int round = 0; round < 2; ++round)
    {
        // Every note on four channels arrives in one slice, then the arpeggiator is switched off and
        // a key lets go of all of them at once.
        slice.clear();

        for (int channel = 1; channel <= 4; ++channel)
            for (int note = 0; note < 128; ++note)
                slice.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8)100), 0);

        settings.enabled = true;
        arp.process (slice, sliceLength, settings);
        storage.insert (slice.data.getRawDataPointer());
        EXPECT_EQ (arp.getNumHeldNotes(), 512);

        for (int i = 0; i < 200; ++i)
        {
            slice.clear();
            arp.process (slice, sliceLength, settings);
            storage.insert (slice.data.getRawDataPointer());
        }

        slice.clear();
        slice.addEvent (juce::MidiMessage::noteOn (1, 1, (juce::uint8)1), 3);
        settings.enabled = false;
        arp.process (slice, sliceLength, settings);
        storage.insert (slice.data.getRawDataPointer());

        // 512 releases and the one new key; a generated note still sounding may add its own
        // note-off.
        EXPECT_GE (slice.getNumEvents(), 513);
    }

    // Only the two reserved blocks (the layer's and the generator's own) ever held the events.
    EXPECT_EQ (storage.size(), 2u);
}

TEST (ArpTables, PatternsMatchTheirValueTexts)
{
    // The text of pattern p is its number, a blank and one dot per step (filled = plays).
    ASSERT_EQ (osmira::tables::arpPatternNames.size(), (int)arpPatterns.size());

    for (int p = 1; p <= (int)arpPatterns.size(); ++p)
    {
        // Patterns are numbered from 1, while the table of texts starts at 0. Pattern 4, which
        // plays 1 0 1, reads as a 4, a blank and a filled, an empty and a filled dot.
        const auto& pattern = getArpPattern (p);
        juce::String text = juce::String (p) + " ";

        for (int step = 0; step < pattern.length; ++step)
            text += juce::String::charToString (pattern.plays (step) ? (juce::juce_wchar)0x25CF : (juce::juce_wchar)0x25CB);

        EXPECT_EQ (text, osmira::tables::arpPatternNames[p - 1]);
    }
}

TEST (ArpTables, RatesMatchTheirNoteNames)
{
    // Checked first, because the loop below reads one name per rate.
    ASSERT_EQ (osmira::tables::arpRateNames.size(), Arp::numRates);
    ASSERT_EQ (osmira::tables::arpModeNames.size(), 5);

    for (int rate = 0; rate < Arp::numRates; ++rate)
        EXPECT_EQ (osmira::tables::findSyncNoteName ((float)Arp::getRateInBeats (rate)), osmira::tables::arpRateNames[rate]);
}
