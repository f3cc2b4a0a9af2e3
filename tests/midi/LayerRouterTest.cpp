/*
 * Drives a LayerRouter with hand-built MIDI buffers and checks what lands in its two output
 * buffers, one per layer. The fixture owns the parameters and the MPE instrument the router is
 * built on, so a test sets a parameter, routes a buffer and reads outA and outB through the event
 * helpers. One route call stands for one sub-block; held notes, the alternate turn and the wheel
 * values carry over from call to call. Wheels also act the other way: MIDI sets their parameters
 * at once, and parameter listeners hear of it later, from notifyMovedWheels or the router's own
 * polling.
 */
#include "midi/LayerRouter.h"

#include <gtest/gtest.h>

#include <vector>

using osmira::midi::LayerRouter;

namespace
{
struct Event
{
    juce::MidiMessage message;
    int position;
};

// Copies the messages out, so the result stays valid after the next route call has rewritten the
// buffer.
std::vector<Event> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<Event> events;
    for (const auto metadata : buffer)
        events.push_back ({ metadata.getMessage(), metadata.samplePosition });
    return events;
}

// JUCE's isNoteOn() is false for a note-on with velocity 0, so such a message turns up in
// noteOffsOf instead.
std::vector<int> noteOnsOf (const juce::MidiBuffer& buffer)
{
    std::vector<int> notes;
    for (const auto& event : eventsOf (buffer))
        if (event.message.isNoteOn())
            notes.push_back (event.message.getNoteNumber());
    return notes;
}

std::vector<int> noteOffsOf (const juce::MidiBuffer& buffer)
{
    std::vector<int> notes;
    for (const auto& event : eventsOf (buffer))
        if (event.message.isNoteOff())
            notes.push_back (event.message.getNoteNumber());
    return notes;
}

class LayerRouterTest : public ::testing::Test
{
protected:
    LayerRouterTest()
    {
        // The tests start without MPE zones. The MPE test installs a zone layout itself, which
        // ends legacy mode.
        mpe.enableLegacyMode();
    }

    // Takes a value in the parameter's own range, because setValueNotifyingHost expects 0 to 1. A
    // pitch bend of 0 in -1 to 1, for example, is passed on as 0.5.
    void setPlain (juce::RangedAudioParameter& parameter, float value)
    {
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    }

    // The outputs describe the latest call only, so a test must read them before it routes again.
    void route (const juce::MidiBuffer& in)
    {
        router.processMidi (in, outA, outB);
    }

    // Positions are sample offsets within the sub-block. MidiBuffer sorts by position and keeps
    // the order of adding where positions are equal.
    void route (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
    {
        juce::MidiBuffer in;
        for (const auto& [message, position] : events)
            in.addEvent (message, position);
        route (in);
    }

    // Tests that set no mode rely on the default 0, under which a note-on reaches A alone.
    juce::AudioParameterInt layerMode { juce::ParameterID { "LayerMode", 1 }, "Layer Mode", 0, 4, 0 };
    juce::AudioParameterInt splitNote { juce::ParameterID { "KeyboardSplitNote", 1 }, "Split", 0, 127, 60 };
    juce::AudioParameterBool globalHold { juce::ParameterID { "GlobalHold", 1 }, "Hold", false };
    juce::AudioParameterFloat modWheel { juce::ParameterID { "ModWheel", 1 }, "Mod Wheel", 0.0f, 1.0f, 0.0f };
    juce::AudioParameterFloat pitchBend { juce::ParameterID { "PitchBend", 1 }, "Pitch Bend", -1.0f, 1.0f, 0.0f };
    juce::MPEInstrument mpe;
    // Declared after the parameters and mpe, which it works on by reference: members are built in
    // this order and destroyed in reverse, so they outlive the router.
    LayerRouter router { { layerMode, splitNote, globalHold, modWheel, pitchBend }, mpe };
    juce::MidiBuffer outA, outB;
};
} // namespace

TEST_F (LayerRouterTest, SplitSendsNotesBelowTheSplitToAAndTheRestToBWhileNoteOffsReachBoth)
{
    setPlain (layerMode, LayerRouter::modeSplit);
    // The split note itself belongs to the upper part: with the default split of 60, 59 goes to A
    // and 60 to B.
    route ({ { juce::MidiMessage::noteOn (1, 59, 0.5f), 3 }, { juce::MidiMessage::noteOn (1, 60, 0.5f), 7 } });

    EXPECT_EQ (noteOnsOf (outA), std::vector<int> { 59 });
    EXPECT_EQ (noteOnsOf (outB), std::vector<int> { 60 });
    EXPECT_EQ (eventsOf (outA)[0].position, 3);
    EXPECT_EQ (eventsOf (outB)[0].position, 7);

    // Note-offs ignore the split, so each layer also gets the release of a note it never played.
    route ({ { juce::MidiMessage::noteOff (1, 59), 0 }, { juce::MidiMessage::noteOff (1, 60), 1 } });
    EXPECT_EQ (noteOffsOf (outA), (std::vector<int> { 59, 60 }));
    EXPECT_EQ (noteOffsOf (outB), (std::vector<int> { 59, 60 }));
}

TEST_F (LayerRouterTest, ModesAStackAndOutOfRangeRouteNoteOns)
{
    struct Case
    {
        int mode;
        bool toA, toB;
    };

    for (const auto& c : { Case { LayerRouter::modeA, true, false }, Case { LayerRouter::modeB, false, true },
                           Case { LayerRouter::modeStack, true, true } })
    {
        setPlain (layerMode, (float) c.mode);
        route ({ { juce::MidiMessage::noteOn (1, 64, 0.5f), 0 } });
        EXPECT_EQ (noteOnsOf (outA).size(), c.toA ? 1u : 0u) << c.mode;
        EXPECT_EQ (noteOnsOf (outB).size(), c.toB ? 1u : 0u) << c.mode;
        // Releases the key before the next mode is tried, so that no note stays held from one case
        // to the next.
        route ({ { juce::MidiMessage::noteOff (1, 64), 0 } });
        EXPECT_EQ (noteOffsOf (outA).size(), 1u);
        EXPECT_EQ (noteOffsOf (outB).size(), 1u);
    }
}

TEST_F (LayerRouterTest, AlternateStartsWithAAndStartsAgainAfterLeavingIt)
{
    setPlain (layerMode, LayerRouter::modeAlternate);

    std::string order;
    // Routes each note in a sub-block of its own, because the outputs keep only the last call. A
    // letter names the layer that got the note, and "-" means that neither did.
    auto playFour = [&]
    {
        order.clear();
        for (int note = 60; note < 64; ++note)
        {
            route ({ { juce::MidiMessage::noteOn (1, note, 0.5f), 0 } });
            order += noteOnsOf (outA).empty() ? (noteOnsOf (outB).empty() ? "-" : "B") : "A";
        }
    };

    playFour();
    EXPECT_EQ (order, "ABAB");

    route ({ { juce::MidiMessage::noteOn (1, 70, 0.5f), 0 } }); // leaves the next note to B
    setPlain (layerMode, LayerRouter::modeStack);
    // The router has to run once in stack mode to see that alternate was left. If the old turn
    // survived, the next four notes would read "BABA".
    route (juce::MidiBuffer {});
    setPlain (layerMode, LayerRouter::modeAlternate);
    playFour();
    EXPECT_EQ (order, "ABAB");
}

TEST_F (LayerRouterTest, HoldWithholdsOneNoteOffPerKeyAndReleasesItAtTheNextSubBlockWithItsVelocity)
{
    setPlain (globalHold, 1.0f);
    route ({ { juce::MidiMessage::noteOn (1, 60, 0.5f), 0 } });
    route ({ { juce::MidiMessage::noteOff (1, 60, 0.25f), 5 } });
    EXPECT_TRUE (noteOffsOf (outA).empty());
    EXPECT_EQ (noteOffsOf (outB), std::vector<int> { 60 }); // B never had the note: the note-off still passes

    // Plays and releases the held key again with another velocity. One note-off must remain for
    // it, carrying the later 0.75 and not the 0.25 of the first release.
    route ({ { juce::MidiMessage::noteOn (1, 60, 0.5f), 0 } });
    route ({ { juce::MidiMessage::noteOff (1, 60, 0.75f), 9 } });
    EXPECT_TRUE (noteOffsOf (outA).empty());

    setPlain (globalHold, 0.0f);
    // The withheld note-off comes out at position 0, ahead of the new note at 4, since the change
    // of hold is noticed when the sub-block starts.
    route ({ { juce::MidiMessage::noteOn (1, 62, 0.5f), 4 } });

    const auto events = eventsOf (outA);
    ASSERT_GE (events.size(), 2u);
    EXPECT_TRUE (events[0].message.isNoteOff());
    EXPECT_EQ (events[0].message.getNoteNumber(), 60);
    EXPECT_EQ (events[0].position, 0);
    EXPECT_EQ (events[0].message.getVelocity(), 95); // 0.75 x 127, rounded
    EXPECT_EQ (noteOffsOf (outA).size(), 1u);
}

TEST_F (LayerRouterTest, NoteOnWithVelocityZeroIsANoteOff)
{
    route ({ { juce::MidiMessage::noteOn (1, 60, 0.5f), 0 } });
    // The cast selects the overload that takes a velocity byte; a plain 0 would fit the float
    // version equally well and be ambiguous.
    route ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), 2 } });
    EXPECT_TRUE (noteOnsOf (outA).empty());
    EXPECT_EQ (noteOffsOf (outA), std::vector<int> { 60 });
}

TEST_F (LayerRouterTest, ModWheelReachesBothLayersAtItsPositionAndSetsTheParameterWithoutAnEcho)
{
    route ({ { juce::MidiMessage::controllerEvent (3, 1, 127), 17 } });

    EXPECT_FLOAT_EQ (modWheel.get(), 1.0f);
    for (auto* out : { &outA, &outB })
    {
        const auto events = eventsOf (*out);
        ASSERT_EQ (events.size(), 1u);
        EXPECT_TRUE (events[0].message.isControllerOfType (1));
        EXPECT_EQ (events[0].message.getControllerValue(), 127);
        EXPECT_EQ (events[0].position, 17);
    }

    // The parameter now differs from its earlier value, but the change came from MIDI that was
    // already passed on. An empty sub-block must not send it a second time.
    route (juce::MidiBuffer {});
    EXPECT_TRUE (outA.isEmpty());
    EXPECT_TRUE (outB.isEmpty());
}

TEST_F (LayerRouterTest, WheelParametersMovedByMidiNotifyOnlyFromTheMessageThreadOnce)
{
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float value) override { values.push_back (value); }
        void parameterGestureChanged (int, bool) override {}
        std::vector<float> values;
    } modWheelListener, pitchBendListener;
    modWheel.addListener (&modWheelListener);
    pitchBend.addListener (&pitchBendListener);

    // The mod wheel moves twice in one sub-block, to 64 and then to 127, so a listener told of
    // each message would record two values.
    route ({ { juce::MidiMessage::controllerEvent (1, 1, 64), 0 }, { juce::MidiMessage::controllerEvent (1, 1, 127), 5 },
             { juce::MidiMessage::pitchWheel (1, 16383), 9 } });
    EXPECT_FLOAT_EQ (modWheel.get(), 1.0f) << "the value is stored at once";
    EXPECT_FLOAT_EQ (pitchBend.get(), 1.0f);
    EXPECT_TRUE (modWheelListener.values.empty()) << "nobody is called on the audio thread";

    router.notifyMovedWheels();
    // The second call finds nothing new, which shows that the first one cleared the pending moves.
    router.notifyMovedWheels();
    EXPECT_EQ (modWheelListener.values, std::vector<float> { 1.0f }) << "the latest position, once";
    EXPECT_EQ (pitchBendListener.values, std::vector<float> { 1.0f });

    // The listeners are locals and the parameters belong to the fixture, so they must be taken off
    // before the test body ends.
    modWheel.removeListener (&modWheelListener);
    pitchBend.removeListener (&pitchBendListener);
}

TEST_F (LayerRouterTest, ParameterChangesReachBothLayersAtTheStartOfTheNextSubBlock)
{
    setPlain (modWheel, 0.5f);
    // Sets the value the parameter already has. No pitch wheel message may follow, which is why a
    // single event is expected below.
    setPlain (pitchBend, 0.0f);
    route (juce::MidiBuffer {});
    ASSERT_EQ (eventsOf (outA).size(), 1u);
    // 0.5 x 127 is 63.5, sent as 64.
    EXPECT_EQ (eventsOf (outA)[0].message.getControllerValue(), 64);
    EXPECT_EQ (eventsOf (outB)[0].position, 0);

    setPlain (pitchBend, -1.0f);
    route (juce::MidiBuffer {});
    ASSERT_EQ (eventsOf (outA).size(), 1u);
    EXPECT_EQ (eventsOf (outA)[0].message.getPitchWheelValue(), 0);

    setPlain (pitchBend, 0.0f);
    route (juce::MidiBuffer {});
    ASSERT_EQ (eventsOf (outB).size(), 1u);
    EXPECT_EQ (eventsOf (outB)[0].message.getPitchWheelValue(), 8192);
}

// The centre 8192 has 8192 steps below it and 8191 above, so one straight line from 0 to 16383
// would put zero at 8191.5. The two halves need scales of their own to hit all three points
// exactly.
TEST_F (LayerRouterTest, PitchWheelMapsCentreToZeroAndTheEndsToPlusMinusOne)
{
    for (const auto& [wheel, value] : { std::pair { 0, -1.0f }, std::pair { 8192, 0.0f }, std::pair { 16383, 1.0f } })
    {
        EXPECT_FLOAT_EQ (LayerRouter::parameterFromPitchWheel (wheel), value);
        EXPECT_EQ (LayerRouter::pitchWheelFromParameter (value), wheel);
    }

    for (int wheel = 0; wheel <= 16383; wheel += 7)
        EXPECT_EQ (LayerRouter::pitchWheelFromParameter (LayerRouter::parameterFromPitchWheel (wheel)), wheel);
}

TEST_F (LayerRouterTest, MpeMemberChannelBendsPassUnchangedWhileMasterBendsSetTheParameter)
{
    juce::MPEZoneLayout zones;
    // Makes channel 1 the master and channels 2 to 16 the members, with bend ranges of 48
    // semitones per note and 2 for the master.
    zones.setLowerZone (15, 48, 2);
    mpe.setZoneLayout (zones);

    route ({ { juce::MidiMessage::pitchWheel (2, 12000), 3 } });
    ASSERT_EQ (eventsOf (outA).size(), 1u);
    EXPECT_EQ (eventsOf (outA)[0].message.getChannel(), 2);
    EXPECT_EQ (eventsOf (outB)[0].message.getPitchWheelValue(), 12000);
    // A member's bend belongs to its own note, so the shared parameter keeps its value.
    EXPECT_FLOAT_EQ (pitchBend.get(), 0.0f);

    route ({ { juce::MidiMessage::pitchWheel (1, 16383), 3 } });
    EXPECT_FLOAT_EQ (pitchBend.get(), 1.0f);
}

TEST_F (LayerRouterTest, OtherControllersAndPressurePassToBothLayers)
{
    route ({ { juce::MidiMessage::controllerEvent (1, 64, 127), 1 }, { juce::MidiMessage::channelPressureChange (1, 40), 2 },
             { juce::MidiMessage::aftertouchChange (1, 60, 50), 3 } });
    EXPECT_EQ (eventsOf (outA).size(), 3u);
    EXPECT_EQ (eventsOf (outB).size(), 3u);
}

TEST_F (LayerRouterTest, TheMessageThreadLooksOftenOnlyWhileAWheelMoves)
{
    // Timers are delivered by JUCE's message loop, so the message manager has to exist while the
    // test pumps it.
    const juce::ScopedJuceInitialiser_GUI gui;
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++calls; }
        void parameterGestureChanged (int, bool) override {}
        int calls = 0;
    } listener;
    modWheel.addListener (&listener);

    // Pumps the message loop in slices of 10 ms until the condition holds or ten seconds have
    // passed. The condition is evaluated once more at the end, so the result reflects the final
    // state.
    const auto runUntil = [] (auto condition)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        while (! condition() && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return condition();
    };

    EXPECT_EQ (router.getPollIntervalMs(), LayerRouter::restingIntervalMs);
    route ({ { juce::MidiMessage::controllerEvent (1, 1, 90), 0 } });
    EXPECT_TRUE (runUntil ([&] { return listener.calls > 0 && router.getPollIntervalMs() == LayerRouter::movingIntervalMs; }))
        << "a moved wheel is followed at the moving pace";
    EXPECT_TRUE (runUntil ([&] { return router.getPollIntervalMs() == LayerRouter::restingIntervalMs; }))
        << "and rests again once it stops";
    // The router polled many times while the wheel counted as moving, yet one movement gives one
    // notification.
    EXPECT_EQ (listener.calls, 1);

    modWheel.removeListener (&listener);
}
