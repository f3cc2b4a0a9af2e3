#include "HV_Shared_Lib/midi/MidiCCManager.h"
#include "BareProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using TestProcessor = osmira::testing::BareProcessor;

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "MasterVolume", 1 }, "Volume", 0.0f, 1.0f, 0.7f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "Pan", 1 }, "Pan", -1.0f, 1.0f, 0.0f));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "Switch", 1 }, "Switch", false));
    return layout;
}

struct Recorder : halvane::MidiCCManager::Listener
{
    void midiLearnModeChanged (bool learning) override { modes.push_back (learning); }
    void midiCCAssigned (juce::String id, int cc) override { assigned.add (id + ":" + juce::String (cc)); }
    void midiCCRemoved (juce::String id) override { removed.add (id); }

    std::vector<bool> modes;
    juce::StringArray assigned, removed;
};

struct MidiCCManagerTest : ::testing::Test
{
    juce::MidiBuffer controller (int cc, int value)
    {
        juce::MidiBuffer buffer;
        buffer.addEvent (juce::MidiMessage::controllerEvent (3, cc, value), 0);
        return buffer;
    }

    float valueOf (const juce::String& id) { return state.getParameter (id)->getValue(); }

    TestProcessor processor;
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState state { processor, &undoManager, "params", createLayout() };
    halvane::MidiCCManager manager { state, "MasterVolume" };
    Recorder recorder;
};
} // namespace

TEST (MidiCCManagerValueRule, TwoStateSymmetricAndOtherRanges)
{
    const juce::NormalisableRange<float> twoState (0.0f, 1.0f, 1.0f), symmetric (-24.0f, 24.0f), plain (20.0f, 200.0f);
    const struct
    {
        const juce::NormalisableRange<float>& range;
        int value;
        float expected;
    } cases[] = { { twoState, 63, 0.0f }, { twoState, 64, 1.0f }, { twoState, 0, 0.0f }, { twoState, 127, 1.0f },
                  { symmetric, 64, 0.5f }, { symmetric, 0, 0.0f }, { symmetric, 127, 1.0f }, { symmetric, 63, 63.0f / 127.0f },
                  { plain, 64, 64.0f / 127.0f }, { plain, 127, 1.0f } };

    for (const auto& c : cases)
        EXPECT_EQ (halvane::MidiCCManager::normalisedValueForController (c.range, c.value), c.expected) << c.value;
}

TEST_F (MidiCCManagerTest, LearnMapsTheControllerOnceTheQueueIsDrainedAndOneUndoRemovesIt)
{
    manager.addListener (&recorder);
    manager.setLearnEnabled (true);
    manager.setLearnParameter ("Pan");
    EXPECT_TRUE (manager.isLearning());
    const auto before = valueOf ("Pan");

    manager.processMidi (controller (7, 100)); // audio thread: only queued
    EXPECT_EQ (manager.getMappedController ("Pan"), -1);
    manager.drainLearnQueue();                 // message thread

    EXPECT_EQ (manager.getMappedController ("Pan"), 7);
    EXPECT_EQ (valueOf ("Pan"), before) << "the target does not move while learning";
    EXPECT_EQ (recorder.assigned, juce::StringArray ("Pan:7"));

    undoManager.undo();
    EXPECT_EQ (manager.getMappedController ("Pan"), -1);
    EXPECT_EQ (recorder.removed, juce::StringArray ("Pan"));
    manager.removeListener (&recorder);
}

TEST_F (MidiCCManagerTest, LastControllerMovedWinsAndLearnOffDiscardsWhatWasNotDrained)
{
    manager.setLearnEnabled (true);
    manager.setLearnParameter ("Switch");
    manager.processMidi (controller (20, 1));
    manager.processMidi (controller (21, 1));
    manager.drainLearnQueue();
    EXPECT_EQ (manager.getMappedController ("Switch"), 21);
    EXPECT_EQ (manager.getMappingTree().getNumChildren(), 1);

    manager.processMidi (controller (30, 1));
    manager.setLearnEnabled (false);
    manager.drainLearnQueue();
    EXPECT_EQ (manager.getMappedController ("Switch"), 21);
}

TEST_F (MidiCCManagerTest, MappedControllersFollowTheValueRulesThroughThePublishedMap)
{
    manager.setLearnEnabled (true);
    for (const auto& [id, cc] : { std::pair { "Pan", 10 }, std::pair { "Switch", 10 }, std::pair { "MasterVolume", 11 } })
    {
        manager.setLearnParameter (id);
        manager.processMidi (controller (cc, 0));
        manager.drainLearnQueue();
    }
    manager.setLearnEnabled (false);

    manager.handleControllerMessage (5, 10, 64);
    EXPECT_EQ (valueOf ("Pan"), 0.5f);
    EXPECT_EQ (valueOf ("Switch"), 1.0f);
    manager.handleControllerMessage (1, 10, 63);
    EXPECT_EQ (valueOf ("Switch"), 0.0f);
    manager.handleControllerMessage (1, 11, 127);
    EXPECT_EQ (valueOf ("MasterVolume"), 1.0f);

    // After removal the published map no longer holds the parameter.
    manager.removeMapping ("MasterVolume");
    manager.handleControllerMessage (1, 11, 0);
    EXPECT_EQ (valueOf ("MasterVolume"), 1.0f);
}

TEST_F (MidiCCManagerTest, AnUnknownIdIsSkippedAndTheOtherMappingsOfItsControllerStillApply)
{
    juce::ValueTree map (halvane::MidiCCManager::mapType);
    for (const auto* id : { "NoSuchParameter", "Pan" })
    {
        juce::ValueTree mapping (halvane::MidiCCManager::mappingType);
        mapping.setProperty (halvane::MidiCCManager::idProperty, id, nullptr);
        mapping.setProperty (halvane::MidiCCManager::ccProperty, 74, nullptr);
        map.appendChild (mapping, nullptr);
    }
    manager.replaceMappingTree (map);

    manager.handleControllerMessage (1, 74, 127);
    EXPECT_EQ (valueOf ("Pan"), 1.0f);
    EXPECT_FALSE (manager.isLearning());
}
