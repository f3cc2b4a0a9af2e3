#include "../parameters/ParameterModelFixture.h"
#include "HV_Shared_Lib/ptb/PatchManager.h"
#include "synth/VoiceModeSwitchLink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

TEST (VoiceModeSwitchLink, PolyAndUnisonAreNeverOnTogetherOnTheParameterSide)
{
    osmira::test::ParameterModel model;
    osmira::synth::VoiceModeSwitchLink linkA (model.parameters, osmira::Enums::layerA);
    const auto value = [&] (const char* id, int layer) { return model.parameters.getParameterValue (id, layer); };

    // Unison on in Poly chooses Legato, in this layer only.
    model.set ("ControlsUnison", 1.0f, 1);
    EXPECT_EQ (value ("ControlsPolyMode", 1), 2.0f);
    model.set ("ControlsUnison", 1.0f, 2);
    EXPECT_EQ (value ("ControlsPolyMode", 2), 0.0f) << "layer B has no link here";

    // Mono keeps unison; choosing Poly turns it off.
    model.set ("ControlsPolyMode", 1.0f, 1);
    EXPECT_EQ (value ("ControlsUnison", 1), 1.0f);
    model.set ("ControlsPolyMode", 0.0f, 1);
    EXPECT_EQ (value ("ControlsUnison", 1), 0.0f);
}

TEST (VoiceModeSwitchLink, ARestoreFromAnotherThreadIsKeptEvenWhenAMoveBeforeItIsAnsweredLater)
{
    osmira::test::ParameterModel model;
    osmira::synth::VoiceModeSwitchLink linkA (model.parameters, osmira::Enums::layerA);
    auto* unison = model.parameters.getParameter ("ControlsUnison", 1);
    auto* mode = model.parameters.getParameter ("ControlsPolyMode", 1);
    ASSERT_NE (unison, nullptr);
    ASSERT_NE (mode, nullptr);
    const auto value = [&] (const char* id) { return model.parameters.getParameterValue (id, 1); };

    // The host turns unison on from its own thread; before the message thread answers, a restore on
    // another thread sets Poly with unison on, a pair the link itself would never make.
    std::thread ([&] { unison->setValueNotifyingHost (1.0f); }).join();
    std::thread ([&]
    {
        const halvane::ptb::PatchManager::ScopedSettingFromPatch restoring;
        mode->setValueNotifyingHost (mode->convertTo0to1 (0.0f));
        unison->setValueNotifyingHost (1.0f);
    }).join();

    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (value ("ControlsPolyMode"), 0.0f);
    EXPECT_EQ (value ("ControlsUnison"), 1.0f);

    // A move after the restore is answered again.
    std::thread ([&] { unison->setValueNotifyingHost (0.0f); unison->setValueNotifyingHost (1.0f); }).join();
    for (int i = 0; i < 500 && value ("ControlsPolyMode") != 2.0f; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (value ("ControlsPolyMode"), 2.0f);
}

namespace
{
/** Stands for a plug-in format wrapper: passes the instrument's edits on to the host, except those
    made inside the host's own parameter call, which wrappers take for the host's own edit. */
struct WrapperStandIn : juce::AudioProcessorListener
{
    explicit WrapperStandIn (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~WrapperStandIn() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (! inHostCall)
            heard.push_back ({ index, value, gestureOpen });
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { gestureOpen = true; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { gestureOpen = false; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    /** What the host heard of one parameter: the values, and whether each came inside a gesture. */
    std::vector<std::pair<float, bool>> heardOf (const juce::RangedAudioParameter& parameter) const
    {
        std::vector<std::pair<float, bool>> values;
        for (const auto& edit : heard)
            if (edit.index == parameter.getParameterIndex())
                values.emplace_back (edit.value, edit.inGesture);
        return values;
    }

    struct Edit { int index; float value; bool inGesture; };
    juce::AudioProcessor& processor;
    std::vector<Edit> heard;
    bool inHostCall = false, gestureOpen = false;
};

/** Runs the message loop until everything posted before this call has run. */
void runWhatIsPosted()
{
    std::atomic<bool> reached { false };
    juce::MessageManager::callAsync ([&reached] { reached = true; });
    while (! reached.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}
} // namespace

// The host hears the answer to every move, once, as one complete gesture: at once for an edit of the
// instrument's own control, and after the call for a move the host made on the message thread, inside
// which the wrapper passes nothing on (the instrument itself answers at once either way).
TEST (VoiceModeSwitchLink, TheHostHearsEveryAnswerOnceAsACompleteGesture)
{
    struct Case { const char* move; bool byOwnControl; bool heardAtOnce; };
    for (const auto& c : { Case { "the host's own call", false, false }, Case { "the instrument's own control", true, true } })
    {
        osmira::test::ParameterModel model;
        osmira::synth::VoiceModeSwitchLink linkA (model.parameters, osmira::Enums::layerA);
        WrapperStandIn wrapper (model.processor);
        auto& unison = model.get ("ControlsUnison", 1);
        auto& mode = model.get ("ControlsPolyMode", 1);
        const auto legato = mode.convertTo0to1 (2.0f);

        if (c.byOwnControl)
            unison.beginChangeGesture();
        wrapper.inHostCall = ! c.byOwnControl;
        unison.setValueNotifyingHost (1.0f);
        wrapper.inHostCall = false;
        if (c.byOwnControl)
            unison.endChangeGesture();

        EXPECT_EQ (mode.getValue(), legato) << c.move << ": the instrument answers at once";
        EXPECT_EQ (wrapper.heardOf (mode).size(), c.heardAtOnce ? 1u : 0u) << c.move;

        runWhatIsPosted();
        const auto heard = wrapper.heardOf (mode);
        ASSERT_EQ (heard.size(), 1u) << c.move;
        EXPECT_EQ (heard[0].first, legato) << c.move;
        EXPECT_TRUE (heard[0].second) << c.move << ": inside a gesture";
        EXPECT_EQ (mode.getValue(), legato) << c.move;
        EXPECT_EQ (unison.getValue(), 1.0f) << c.move;
    }
}

// A restore that begins before the host has heard an answer drops it: the restore tells the host
// every value itself, and an answer from before it would undo a restored pair.
TEST (VoiceModeSwitchLink, ARestoreDropsAnAnswerTheHostHasNotHeardYet)
{
    osmira::test::ParameterModel model;
    osmira::synth::VoiceModeSwitchLink linkA (model.parameters, osmira::Enums::layerA);
    WrapperStandIn wrapper (model.processor);
    auto& unison = model.get ("ControlsUnison", 1);
    auto& mode = model.get ("ControlsPolyMode", 1);

    wrapper.inHostCall = true;
    unison.setValueNotifyingHost (1.0f);
    wrapper.inHostCall = false;

    linkA.forgetMoves();
    {
        const halvane::ptb::PatchManager::ScopedSettingFromPatch restoring;
        wrapper.inHostCall = true; // a host restore: the host takes the values from the state itself
        mode.setValueNotifyingHost (mode.convertTo0to1 (0.0f));
        unison.setValueNotifyingHost (1.0f);
        wrapper.inHostCall = false;
    }

    runWhatIsPosted();
    EXPECT_TRUE (wrapper.heardOf (mode).empty());
    EXPECT_TRUE (wrapper.heardOf (unison).empty());
    EXPECT_EQ (mode.getValue(), 0.0f);
    EXPECT_EQ (unison.getValue(), 1.0f);
}
