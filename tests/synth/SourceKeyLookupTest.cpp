/*
 * Sends keys through the arpeggiator and the chord generator and asks, for each note that comes
 * out, which played key caused it. The fixture runs both generators slice by slice in the order
 * the chord position selects, then passes the resulting note events to the lookup one at a time.
 * The lookup is questioned right after the slice was processed, while the generators still hold
 * the state that belongs to those events.
 */
#include "synth/SourceKeyLookup.h"
#include "synth/Arp.h"
#include "synth/Chords.h"

#include "NoteGeneratorTestHelpers.h"

#include <gtest/gtest.h>

using namespace osmira::midi;
using namespace osmira::midi::testing;

namespace
{
// A note event together with the key the lookup gave for it. The event's time counts from the
// start of its slice, not from the start of the render.
struct TracedNote
{
    NoteEvent event;
    HeldNote key;
};

// Runs both generators in the layer's order and, like the layer, asks for the key of every note
// event in the order the events come out of the slice.
class SourceKeyLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        arp.prepare (sampleRate, sliceLength);
        chords.prepare (sampleRate, sliceLength);
        arpSettings.rate = 12; // "1/16"
    }

    std::vector<TracedNote> render (std::vector<TimedEvent> input, int totalSamples)
    {
        std::vector<TracedNote> traced;
        // Position preArp puts the chords before the arpeggiator. The same flag goes to the
        // lookup, which must trace back through the generators in the order they really ran.
        const bool chordsFirst = chordSettings.position == (int)Chords::Position::preArp;
        chordSettings.arpEnabled = arpSettings.enabled;

        // The collected events that renderSlices returns are ignored; the work happens in the
        // callback, where the generators can be questioned between slices.
        renderSlices (
            [&] (juce::MidiBuffer& midi, int n)
            {
                if (chordsFirst)
                {
                    chords.process (midi, n, chordSettings);
                    arp.process (midi, n, arpSettings);
                }
                else
                {
                    arp.process (midi, n, arpSettings);
                    chords.process (midi, n, chordSettings);
                }

                // Note-offs are looked up as well as note-ons, in buffer order.
                for (const auto metadata : midi)
                {
                    const auto message = metadata.getMessage();

                    if (!message.isNoteOnOrOff())
                        continue;

                    const NoteEvent event{metadata.samplePosition, message.isNoteOn(), message.getNoteNumber(),
                                          message.getChannel(), message.getVelocity()};
                    traced.push_back (
                        {event, lookup.findSourceKey (arp, chords, chordsFirst, event.note, event.channel, event.isOn)});
                }
            },
            std::move (input), totalSamples);

        return traced;
    }

    // Declared before the arpeggiator, whose initialiser receives it; members are built in the
    // order of declaration.
    osmira::dsp::DawSyncHandler tempoHandler;
    Arp arp{tempoHandler, [] { return 0.0f; }};
    Chords chords;
    SourceKeyLookup lookup;
    Arp::Settings arpSettings;
    Chords::Settings chordSettings;
};
} // namespace

TEST_F (SourceKeyLookupTest, ArpeggiatedNotesLeadBackToTheKeyOfTheirChannel)
{
    arpSettings.enabled = true;
    arpSettings.octave = 1;

    const auto traced = render ({keyDown (0, 60, 2, 127), keyDown (1, 64, 3, 64)}, 30000);

    // At 120 BPM a sixteenth is 6000 samples, so 30000 samples hold five steps, each with a
    // note-on and a note-off.
    ASSERT_EQ (traced.size(), 10u);

    for (const auto& note : traced)
    {
        SCOPED_TRACE (note.event.time);
        const int expectedKey = note.event.channel == 2 ? 60 : 64;
        EXPECT_EQ (note.key.note, expectedKey);
        EXPECT_EQ (note.key.channel, note.event.channel);
        // The key's own velocity is expected on note-offs too, as 127 / 127 or 64 / 127.
        EXPECT_FLOAT_EQ (note.key.velocity, note.event.channel == 2 ? 1.0f : 64.0f / 127.0f);
    }
}

TEST_F (SourceKeyLookupTest, ChordNotesLeadBackToTheKeyInBothOrders)
{
    for (const auto position : {Chords::Position::preArp, Chords::Position::postArp})
    {
        SCOPED_TRACE ((int)position);
        // The generators and the lookup all carry state, so each is reset before the second order
        // is tried.
        arp.reset();
        chords.reset();
        lookup.reset();
        arpSettings.enabled = true;
        chordSettings.enabled = true;
        chordSettings.position = (int)position;
        // A strum of 20 ms, 960 samples at 48 kHz, spreads the chord's notes over many slices.
        chordSettings.strumMs = 20;

        const auto traced = render ({keyDown (0, 60, 2, 127), keyUp (20000, 60, 2)}, 24000);

        ASSERT_GE (traced.size(), 6u);

        for (const auto& note : traced)
        {
            SCOPED_TRACE (note.event.time);
            EXPECT_EQ (note.key.note, 60);
            EXPECT_EQ (note.key.channel, 2);
        }
    }
}

TEST_F (SourceKeyLookupTest, APlayedNoteIsItsOwnKey)
{
    const auto key = lookup.findSourceKey (arp, chords, true, 61, 4, true);
    EXPECT_EQ (key.note, 61);
    EXPECT_EQ (key.channel, 4);
    // No generator has run, so the note is returned as its own key, and with no held key behind it
    // the velocity is 0.
    EXPECT_EQ (key.velocity, 0.0f);
}
