/*
 * Feeds parameter changes, patch loads and quick saves to a Parameter_Display and checks the texts
 * it shows. At rest it shows the patch name, and a change or a save replaces that for four seconds
 * until the timer brings the name back. The tests call timerCallback themselves instead of
 * waiting. Changes made on another thread appear only after the message loop has run.
 */
#include "HV_Shared_Lib/gui/Parameter_Display.h"
#include "GuiTestSupport.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "parameters/InternalProcessor.h"
#include "patches/PatchFormat.h"

#include <gtest/gtest.h>

namespace
{
namespace ids = halvane::ptb::ids;

// This name has 55 characters, so a cut at 50 falls inside a word and leaves "For La" at the end.
const juce::String longName = "Filter Envelope Velocity Sensitivity Amount For Layer A";

juce::AudioProcessorValueTreeState::ParameterLayout makeDisplayLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The range of 0 to 100 makes a plain value differ from its normalised one, so confusing the
    // two would show in the text.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{"Cutoff", 1}, "Cutoff", 0.0f, 100.0f, 50.0f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{"Long", 1}, longName, 0.0f, 1.0f, 0.5f));
    return layout;
}

struct ParameterDisplayTest : public ::testing::Test
{
    void loadPatchNamed (const juce::String& name)
    {
        auto patch = halvane::ptb::PatchFile::createPatchTree (osmira::getInstrumentIdentity());
        // A ValueTree refers to shared data, so setting the property on the returned child changes
        // the patch itself.
        patch.getChildWithName (ids::metadata).setProperty (ids::name, name, nullptr);
        patchManager.loadPatch (patch);
    }

    // Declared first because the state is attached to the processor, and the patch manager in turn
    // to the state.
    osmira::helpers::InternalProcessor processor;
    juce::AudioProcessorValueTreeState state{processor, nullptr, "PARAMS", makeDisplayLayout()};
    halvane::ptb::PatchManager patchManager{state, osmira::getInstrumentIdentity()};
};
} // namespace

TEST_F (ParameterDisplayTest, PatchWithoutNameShowsInit)
{
    halvane::gui::Parameter_Display display (&state, &patchManager);
    EXPECT_EQ (display.getNameText(), "Init");
    EXPECT_FALSE (display.isValueShown());

    loadPatchNamed ("Warm Pad");
    // No update is requested here, so the display must have learned of the load from the patch
    // manager.
    EXPECT_EQ (display.getNameText(), "Warm Pad");

    loadPatchNamed ("");
    display.updatePatchName();
    EXPECT_EQ (display.getNameText(), "Init");
}

TEST_F (ParameterDisplayTest, ParameterChangeShowsNameAndValueForFourSeconds)
{
    loadPatchNamed ("Warm Pad");
    halvane::gui::Parameter_Display display (&state, &patchManager);

    display.parameterChanged ("Cutoff", 25.0f);

    EXPECT_EQ (display.getNameText(), "Cutoff: ");
    EXPECT_TRUE (display.isValueShown());
    // parameterChanged receives the plain value 25, while getText expects the normalised one: 25 /
    // 100 = 0.25. The 5 limits the length of the text.
    EXPECT_EQ (display.getValueText(), state.getParameter ("Cutoff")->getText (0.25f, 5));
    EXPECT_TRUE (display.isTimerRunning());
    EXPECT_EQ (display.getTimerIntervalMs(), 4000);

    display.timerCallback(); // four seconds later
    EXPECT_EQ (display.getNameText(), "Warm Pad");
    EXPECT_FALSE (display.isValueShown());
    // The callback must stop the timer itself, or it would fire again every four seconds.
    EXPECT_FALSE (display.isTimerRunning());
}

TEST_F (ParameterDisplayTest, LongParameterNamesAreCutToFiftyCharacters)
{
    halvane::gui::Parameter_Display display (&state, &patchManager);
    display.parameterChanged ("Long", 0.5f);
    EXPECT_EQ (display.getNameText(), longName.substring (0, 50) + ": ");
}

TEST_F (ParameterDisplayTest, ChangesFromAnotherThreadArePosted)
{
    halvane::gui::Parameter_Display display (&state, &patchManager);
    std::thread ([&] { display.parameterChanged ("Cutoff", 75.0f); }).join();

    // The thread has already finished, yet the text is unchanged: the change waits as a message
    // until the loop below delivers it.
    EXPECT_EQ (display.getNameText(), "Init");
    ASSERT_TRUE (osmira::test::pumpMessagesUntil ([&] { return display.isValueShown(); }));
    EXPECT_EQ (display.getNameText(), "Cutoff: ");
}

TEST_F (ParameterDisplayTest, QuickSaveShowsForFourSecondsThenTheName)
{
    loadPatchNamed ("Bass One");
    halvane::gui::Parameter_Display display (&state, &patchManager);

    display.patchQuickSaved (patchManager);
    // The value part is not used for this notice, and the same timer callback ends it.
    EXPECT_EQ (display.getNameText(), "Patch Quick Saved");
    EXPECT_EQ (display.getTimerIntervalMs(), 4000);

    display.timerCallback();
    EXPECT_EQ (display.getNameText(), "Bass One");
}

TEST_F (ParameterDisplayTest, ParameterChangesShowAgainAfterAPatchLoad)
{
    halvane::gui::Parameter_Display display (&state, &patchManager);
    loadPatchNamed ("Lead");
    EXPECT_EQ (display.getNameText(), "Lead");

    // Loading a patch must not leave the display deaf to parameters, so the next change has to
    // replace the new name.
    display.parameterChanged ("Cutoff", 10.0f);
    EXPECT_EQ (display.getNameText(), "Cutoff: ");
}

TEST_F (ParameterDisplayTest, SliderPressShowsItsParameter)
{
    halvane::gui::Parameter_Display display (&state, &patchManager);
    juce::Slider slider;
    // The display finds the parameter through the slider's name, so it has to be the parameter ID.
    slider.setName ("Cutoff");
    slider.setRange (0.0, 100.0);
    slider.setValue (40.0);

    display.showSliderValue (&slider);
    // The slider stands at 40 of 100, which is 0.4 normalised.
    EXPECT_EQ (display.getValueText(), state.getParameter ("Cutoff")->getText (0.4f, 5));
}
