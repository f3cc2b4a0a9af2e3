#include "HV_Shared_Lib/parameters/ProcessorParameterFloat.h"
#include "HV_Shared_Lib/ptb/PatchManager.h"

#include <gtest/gtest.h>

namespace
{
class Host : public juce::AudioProcessor
{
public:
    Host() : juce::AudioProcessor (BusesProperties()) {}
    const juce::String getName() const override { return "host"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "Plain", 1 }, "Plain", 0.0f, 10.0f, 1.0f));
    layout.add (std::make_unique<halvane::ProcessorParameterFloat> ("Maker", "Maker", juce::NormalisableRange<float> (0.0f, 10.0f), 2.0f,
                                                                    juce::String(), nullptr, nullptr));
    return layout;
}

struct LoadRecorder : halvane::ptb::PatchManager::Listener
{
    void patchLoadStarted (juce::ValueTree&, const juce::String& path) override { started.add (path); }
    void patchLoadFinished() override { ++finished; }
    juce::StringArray started;
    int finished = 0;
};

class PatchManagerTest : public ::testing::Test
{
public:
    PatchManagerTest() { manager.addListener (&recorder); }
    ~PatchManagerTest() override { manager.removeListener (&recorder); }

    float plainValue (const juce::String& id) { return tree.getRawParameterValue (id)->load(); }

    juce::ValueTree makePatch (std::initializer_list<std::pair<const char*, float>> values)
    {
        juce::ValueTree data ("parameter_data");
        for (const auto& [id, value] : values)
            data.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);
        juce::ValueTree patch ("patch");
        patch.appendChild (juce::ValueTree ("metadata", { { "name", "Test" } }), nullptr);
        patch.appendChild (data, nullptr);
        return patch;
    }

    Host host;
    juce::UndoManager undo;
    juce::AudioProcessorValueTreeState tree { host, &undo, "parameter_data", makeLayout() };
    halvane::ptb::PatchManager manager { tree, { "Osmira", "1.0" } };
    LoadRecorder recorder;
};
} // namespace

TEST_F (PatchManagerTest, LoadingAPatchSetsParametersAndReportsStartAndEnd)
{
    auto patch = makePatch ({ { "Plain", 4.0f }, { "Maker", 7.0f }, { "Unknown", 3.0f } });
    manager.loadPatch (patch);

    EXPECT_FLOAT_EQ (plainValue ("Plain"), 4.0f);
    EXPECT_FLOAT_EQ (plainValue ("Maker"), 7.0f);
    EXPECT_EQ (recorder.started, juce::StringArray { "" });
    EXPECT_EQ (recorder.finished, 1) << "on the message thread the end is reported at once";
    EXPECT_EQ (manager.getCurrentPatchName(), "Test");
}

TEST_F (PatchManagerTest, LockedAndNonRestorableParametersKeepTheirValues)
{
    auto* maker = dynamic_cast<halvane::ProcessorParameterFloat*> (tree.getParameter ("Maker"));
    ASSERT_NE (maker, nullptr);

    maker->setLocked (true);
    auto patch = makePatch ({ { "Maker", 9.0f } });
    manager.loadPatch (patch);
    EXPECT_FLOAT_EQ (plainValue ("Maker"), 2.0f);

    maker->setLocked (false);
    maker->setRestoreFromPatch (false);
    manager.loadPatch (patch);
    EXPECT_FLOAT_EQ (plainValue ("Maker"), 2.0f);
}

TEST_F (PatchManagerTest, CurrentPatchTreeCarriesMetadataWithPathThenTheState)
{
    juce::ValueTree empty ("state");
    manager.createCurrentPatchTree (empty);
    ASSERT_EQ (empty.getNumChildren(), 1) << "without a patch only the state";
    EXPECT_EQ (empty.getChild (0).getType().toString(), "parameter_data");

    auto patch = makePatch ({ { "Plain", 5.0f } });
    manager.loadPatch (patch);
    juce::ValueTree state ("state");
    manager.createCurrentPatchTree (state);
    ASSERT_EQ (state.getNumChildren(), 2);
    EXPECT_EQ (state.getChild (0).getType().toString(), "metadata");
    EXPECT_TRUE (state.getChild (0).hasProperty ("path"));
    EXPECT_EQ (state.getChild (1).getType().toString(), "parameter_data");
}

TEST_F (PatchManagerTest, NothingIsAppliedDuringAnUndo)
{
    undo.beginNewTransaction();
    tree.getParameterAsValue ("Plain").setValue (6.0f);
    undo.beginNewTransaction();

    // Simulate an undo in progress by loading from a value-tree listener that runs during undo().
    struct Trigger : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
        {
            if (! fired)
            {
                fired = true;
                auto patch = owner->makePatch ({ { "Maker", 8.0f } });
                owner->manager.loadPatch (patch);
            }
        }
        PatchManagerTest* owner = nullptr;
        bool fired = false;
    } trigger;
    trigger.owner = this;

    tree.state.addListener (&trigger);
    undo.undo();
    tree.state.removeListener (&trigger);

    ASSERT_TRUE (trigger.fired);
    EXPECT_FLOAT_EQ (plainValue ("Maker"), 2.0f);
    EXPECT_EQ (recorder.started.size(), 1);
    EXPECT_EQ (recorder.finished, 0);
}
