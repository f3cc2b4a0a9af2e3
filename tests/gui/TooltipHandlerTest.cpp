/*
 * Tests the handler that shows a parameter's value in a tip beside a control and applies text
 * typed into that tip. A press shows the tip, a release starts the delay before it hides, and
 * committed text is parsed, then applied as one undoable gesture or refused. Parameter changes
 * reported from other threads are only collected, and lead to a tip when they are drained. The
 * parameter model is shared between tests, so tests set their starting values and undo modes or
 * locks that would disturb others.
 */
#include "HV_Shared_Lib/gui/TooltipHandler.h"
#include "../parameters/ParameterModelFixture.h"
#include "GuiTestSupport.h"
#include "HV_Shared_Lib/parameters/ProcessorParameterBase.h"

#include <gtest/gtest.h>

#include <thread>

using osmira::test::GestureCounter;
using osmira::test::makeMouseEvent;

namespace
{
// A component that is its own tooltip client, so it is also the owner on which the tip is based.
struct Knob : public juce::Component, public halvane::gui::TooltipClient
{
    Knob() : TooltipClient (this) {}
};

/** Counts the tips shown; headless components are never on screen, so visibility stands in. */
struct CountingHandler : public halvane::gui::TooltipHandler
{
    using TooltipHandler::TooltipHandler;

    // Counts the call and then forwards it, so the real tip still appears and can be inspected.
    void showTip (halvane::gui::TooltipClient* client) override
    {
        ++shown;
        TooltipHandler::showTip (client);
    }

    bool isClientShowing (halvane::gui::TooltipClient* client) override { return client->getOwner()->isVisible(); }

    int shown = 0;
};

// The handler is declared last and so destroyed first, while the panel and knob it points to still
// exist.
struct TooltipHandlerTest : public ::testing::Test
{
    TooltipHandlerTest()
    {
        panel.setSize (1000, 600);
        panel.addAndMakeVisible (knob);
        knob.setBounds (100, 100, 60, 60);
        knob.setParameter (&model.get ("FilterCutoff"));
        handler = std::make_unique<CountingHandler> (&panel, &model.parameters.getValueTreeState());
        // Runs after the knob has joined the panel and received its parameter, since this call is
        // not told which clients to register.
        handler->registerAllClients();
    }

    void press (juce::Component& c) { handler->mouseDown (makeMouseEvent (c, {5.0f, 5.0f})); }

    void release (juce::Component& c) { handler->mouseUp (makeMouseEvent (c, {5.0f, 5.0f})); }

    /** Types `text` into the tip of `parameter` and commits it, as Return does. */
    void type (juce::RangedAudioParameter& parameter, const juce::String& text)
    {
        // The order matters: the knob takes the parameter first, then the tip opens for it, and
        // only then does the synchronous text change have a target.
        knob.setParameter (&parameter);
        handler->showTip (&knob);
        handler->getTip().label.setText (text, juce::sendNotificationSync);
    }

    osmira::test::ParameterModel& model = osmira::test::getSharedModel();
    juce::Component panel;
    Knob knob;
    std::unique_ptr<CountingHandler> handler;
};
} // namespace

TEST_F (TooltipHandlerTest, PressShowsTheValueNextToTheKnobAndReleaseHidesItLater)
{
    auto& cutoff = model.get ("FilterCutoff");
    press (knob);

    auto& tip = handler->getTip();
    EXPECT_TRUE (tip.isVisible());
    EXPECT_EQ (tip.label.getText(), cutoff.getText (cutoff.getValue(), 6) + cutoff.getLabel());
    // The knob covers 100 to 160 on both axes, so the tip starts ten pixels beyond its lower right
    // corner.
    EXPECT_EQ (tip.getPosition(), juce::Point<int> (170, 170));
    EXPECT_EQ (tip.getHeight(), tip.getTipHeight());
    EXPECT_EQ (handler->getCurrentClient(), &knob);

    // Pumping for twice the timeout shows that the delay does not run out while the button is
    // down.
    handler->setTimeout (30);
    osmira::test::pumpMessagesFor (60);
    EXPECT_TRUE (tip.isVisible()); // held

    release (knob);
    EXPECT_TRUE (tip.isVisible());
    EXPECT_TRUE (osmira::test::pumpMessagesUntil ([&] { return !tip.isVisible(); }, 1000));
}

TEST_F (TooltipHandlerTest, TipStaysInsideThePanelAndClickingElsewhereHidesIt)
{
    // Puts the knob in the panel's lower right corner, ending at 1000, 600. A tip placed beyond
    // that corner would lie outside, so it has to be moved back in.
    knob.setBounds (960, 570, 40, 30);
    press (knob);
    auto& tip = handler->getTip();
    EXPECT_TRUE (panel.getLocalBounds().contains (tip.getBounds()));
    EXPECT_GE (tip.getWidth(), 45);

    press (tip.label); // a click on the tip keeps it
    EXPECT_TRUE (tip.isVisible());

    press (panel);
    EXPECT_FALSE (tip.isVisible());
}

TEST_F (TooltipHandlerTest, TypedValuesLandOrAreRefused)
{
    struct Case
    {
        const char* id;
        const char* typed;
        const char* sameAs; // what the parameter itself reads as the same value; null = refused
    };

    const Case cases[] = {
        {"FilterCutoff", "1.5 kHz", "1500"},
        {"FilterCutoff", "2k", "2000"},
        {"FilterCutoff", " 1500hz ", "1500"},
        {"FilterCutoff", "1500 Hz", "1500"},
        {"LayerVolume", "-12 dB", "-12"},
        {"LayerVolume", "-12dB", "-12"},
        {"LayerVolume", "-6", "-6"},
        {"PolyModVolume", "50%", "50"},
        {"PolyModVolume", "25 %", "25"},
        {"DelayTimeL", "250 ms", "250"},
        {"FilterFxMode", "band pass", "Band Pass"},
        {"Osc2Freq", "C5", "C5"},
        {"FilterCutoff", "1e3", nullptr},    // an exponent is not read as 13
        {"FilterCutoff", "x5", nullptr},     // stray letters are not dropped
        {"FilterCutoff", "-12 dB", nullptr}, // a unit the parameter does not speak
        {"FilterCutoff", "12 ms", nullptr},
        {"FilterCutoff", "", nullptr},
        {"LayerVolume", "-12 Hz", nullptr},
        {"LayerVolume", "1,5", nullptr},
        {"DelayTimeL", "1/4", nullptr}, // note values only while synced
        {"DelayTimeL", "2 s", nullptr},
        {"FilterFxMode", "Bandpass", nullptr},
        {"PolyModVolume", "fifty", nullptr},
    };

    for (const auto& c : cases)
    {
        auto& parameter = model.get (c.id);
        // Starts each case from the default, so a value accepted by an earlier case cannot
        // influence the comparison.
        parameter.setValueNotifyingHost (parameter.getDefaultValue());
        const auto before = parameter.getValue();

        type (parameter, c.typed);

        if (c.sameAs == nullptr)
        {
            EXPECT_FLOAT_EQ (parameter.getValue(), before) << c.id << " \"" << c.typed << "\"";
            EXPECT_EQ (handler->getTip().label.getText(), parameter.getText (before, 6)) << c.typed; // the value shows again
        }
        else
        {
            // The expected value comes from the parameter's own parser given the plain text, so
            // the table needs no normalised numbers.
            EXPECT_NEAR (parameter.getValue(), parameter.getValueForText (c.sameAs), 1.0e-5f) << c.id << " \"" << c.typed << "\"";
        }
    }
}

// Checks a round trip: the parameter must print exactly the note value that was typed, including
// its D or T suffix.
TEST_F (TooltipHandlerTest, NoteValuesReachTheParserWholeWhileSynced)
{
    auto& time = model.get ("DelayTimeL");
    model.set ("DelaySync", 1.0f);

    for (auto* typed : {"1/4", "1/8D", "1/4T"})
    {
        type (time, typed);
        EXPECT_EQ (time.getText (time.getValue(), 0), typed);
    }

    // The model outlives this test, and the refusal of "1/4" in the typed value cases depends on
    // sync being off.
    model.set ("DelaySync", 0.0f);
}

TEST_F (TooltipHandlerTest, TypedValueIsOneUndoableGesture)
{
    auto& cutoff = model.get ("FilterCutoff");
    cutoff.setValueNotifyingHost (0.2f);
    // The condition is never true, so this pumps for the full 150 ms. The 0.2 must reach the tree
    // before the history is cleared, or it could become part of the undo step under test.
    osmira::test::pumpMessagesUntil ([&] { return false; }, 150); // the tree takes the value
    model.undoManager.clearUndoHistory();
    GestureCounter gestures (cutoff);

    type (cutoff, "1500");

    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    // The typed value also reaches the tree with a delay, so the undo step has to be waited for.
    ASSERT_TRUE (osmira::test::pumpMessagesUntil ([&] { return model.undoManager.canUndo(); }));
    model.undoManager.undo();
    EXPECT_NEAR (cutoff.getValue(), 0.2f, 1.0e-5f);
}

TEST_F (TooltipHandlerTest, LockedParameterRefusesTypedValues)
{
    auto& cutoff = model.get ("FilterCutoff");
    cutoff.setValueNotifyingHost (0.3f);
    auto* flags = dynamic_cast<halvane::ProcessorParameterBase*> (&cutoff);
    ASSERT_NE (flags, nullptr);
    flags->setLocked (true);
    GestureCounter gestures (cutoff);

    type (cutoff, "1500");

    // Unlocked before the expectations because the model is shared. The assertion above comes
    // before the lock is set, so an early return cannot leave the parameter locked.
    flags->setLocked (false);
    EXPECT_FLOAT_EQ (cutoff.getValue(), 0.3f);
    // A refused value must not even open a gesture, which a host could record as a touch.
    EXPECT_EQ (gestures.begins, 0);
}

TEST_F (TooltipHandlerTest, ForgetsAClientThatGoesAway)
{
    auto doomed = std::make_unique<Knob>();
    panel.addAndMakeVisible (*doomed);
    doomed->setParameter (&model.get ("LayerVolume"));
    handler->addClient (doomed.get());
    handler->showTip (doomed.get());

    // The client is destroyed while its tip is showing, so the handler has to drop its pointer by
    // itself.
    doomed.reset();

    EXPECT_EQ (handler->getCurrentClient(), nullptr);
    handler->getTip().label.setText ("-3 dB", juce::sendNotificationSync); // nothing to apply it to
}

TEST_F (TooltipHandlerTest, ChangesFromManyThreadsAreCollectedOnTheMessageThread)
{
    // The knob shows this parameter, while the other id reported by the threads belongs to no
    // registered client.
    const auto id = model.parameters.getLayerParameterId ("FilterCutoff", 1);
    std::vector<std::thread> reporters;

    for (int t = 0; t < 4; ++t)
        reporters.emplace_back (
            [&]
            {
                for (int i = 0; i < 5000; ++i)
                    handler->parameterChanged (i % 2 == 0 ? id : juce::String ("L1LayerVolume"), 0.5f);
            });

    // The threads use the id and the handler by reference, so they must finish before the results
    // are read and the test ends.
    for (auto& r : reporters)
        r.join();

    EXPECT_EQ (handler->shown, 0); // nothing was done off the message thread
    handler->drainPendingChanges();
    // Four threads report this id 2500 times each, and those 10,000 reports must collapse into one
    // refresh. The second drain finds nothing left.
    EXPECT_EQ (handler->shown, 1); // one refresh for the one client of that parameter
    handler->drainPendingChanges();
    EXPECT_EQ (handler->shown, 1);
}

TEST_F (TooltipHandlerTest, HeldButtonAndPatchLoadsKeepTheTipStill)
{
    const auto id = model.parameters.getLayerParameterId ("FilterCutoff", 1);
    press (knob);
    // The press itself shows a tip, so the test compares with the count taken here and not with
    // zero.
    const auto shownAfterPress = handler->shown;
    handler->parameterChanged (id, 0.5f);
    EXPECT_EQ (handler->shown, shownAfterPress);
    release (knob);

    juce::ValueTree patch;
    handler->patchLoadStarted (patch, {});
    const auto shownBeforeLoad = handler->shown;
    handler->parameterChanged (id, 0.5f);
    EXPECT_EQ (handler->shown, shownBeforeLoad);
    // Ends the load begun above, so the handler does not stay in its loading state.
    handler->patchLoadFinished();
}

TEST_F (TooltipHandlerTest, AHandlerThatFollowsNoParameterChangesShowsNoTipForThemButTakesTypedValues)
{
    CountingHandler quiet (&panel, &model.parameters.getValueTreeState(), false);
    quiet.registerAllClients();
    auto& cutoff = model.get ("FilterCutoff");
    cutoff.setValueNotifyingHost (0.2f);

    // The following handler of the fixture hears the change; the quiet one never does.
    EXPECT_TRUE (osmira::test::pumpMessagesUntil ([&] { return handler->shown > 0; }, 5000));
    // Zero means something only because the wait above has shown that the change was delivered to
    // the other handler.
    EXPECT_EQ (quiet.shown, 0);

    // Opening the tip by hand gives the quiet handler a client, and with it a parameter for the
    // typed text.
    quiet.showTip (&knob);
    quiet.getTip().label.setText ("1000", juce::sendNotificationSync);
    EXPECT_NE (cutoff.getValue(), 0.2f) << "typed values still land";
}
