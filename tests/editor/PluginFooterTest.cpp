/*
 * Drives the footer of an open editor and checks both directions of its wiring. Clicks and knob
 * moves have to reach the instance settings, the tuning provider, the MIDI CC manager or the undo
 * history, and changes made there have to show on the controls. State from the audio side is not
 * pushed: the tests change it, then call showAudioSideState() to have the footer fetch it. Alerts
 * are read from the panel's alert manager.
 */
#include "EditorTestFixture.h"

using osmira::testing::click;
using osmira::testing::EditorFixture;

namespace
{
// Opens the editor in the constructor, so a test starts with a finished footer. As a member of the
// derived struct the editor is destroyed before the base fixture that opened it.
struct FooterTest : EditorFixture
{
    FooterTest() { editor = openEditor(); }

    osmira::components::PluginFooter& footer() { return editor->getPanel().getFrame().footer; }
    GlobalTuningProvider& tuning() { return processor->getGlobalTuningProvider(); }

    std::unique_ptr<PluginEditor> editor;
};
} // namespace

TEST_F (FooterTest, LayoutAtTheDesignSize)
{
    auto& f = footer();
    ASSERT_EQ (f.getBounds().getWidth(), 2600);
    ASSERT_EQ (f.getHeight(), 40);
    // The map buttons are hidden outside learn mode, so it is switched on before their places are
    // compared. They follow one another in steps of 80 from 2080, and the MPE button ends at 2480,
    // where undo begins.
    f.showLearnMode (true);

    const struct
    {
        juce::Component& component;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { f.tuningButton, { 20, 5, 40, 30 } },     { f.tuningSlider, { 60, 2, 80, 36 } },
        { f.tempoSlider, { 200, 2, 80, 36 } },     { f.ccSaveButton, { 2080, 0, 80, 40 } },
        { f.ccLoadButton, { 2160, 0, 80, 40 } },   { f.ccClearButton, { 2240, 0, 80, 40 } },
        { f.ccAssignButton, { 2320, 0, 80, 40 } }, { f.mpeButton, { 2400, 0, 80, 40 } },
        { f.undoButton, { 2480, 6, 40, 28 } },     { f.redoButton, { 2520, 9, 40, 28 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.component.getBounds(), c.bounds) << c.component.getName() << " " << c.component.getTitle();
    EXPECT_EQ (f.getTempoIconBounds(), juce::Rectangle<float> (160.0f, 8.0f, 40.0f, 24.0f));
}

TEST_F (FooterTest, MpeClickWritesTheSettingAndTheTreeSetsTooltipAndColour)
{
    auto& mpe = footer().mpeButton;
    EXPECT_EQ (mpe.getTooltip(), "Enable MPE");
    EXPECT_EQ (mpe.findColour (juce::TextButton::textColourOnId), juce::Colour (0xff2bda74));

    click (mpe);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // The type is checked on its own, because a stored number 1 would also convert to true and
    // pass the next line.
    EXPECT_TRUE (instanceSettings()["enableMpe"].isBool());
    EXPECT_TRUE ((bool) instanceSettings()["enableMpe"]);
    EXPECT_EQ (mpe.getTooltip(), "Disable MPE");

    instanceSettings().setProperty ("enableMpe", false, nullptr);
    EXPECT_FALSE (mpe.getToggleState());
    EXPECT_EQ (mpe.getTooltip(), "Enable MPE");
}

TEST_F (FooterTest, TuningKnobWritesTheSettingAndTheProviderAndDoubleClickReturnsTo440Once)
{
    auto& knob = footer().tuningSlider;
    EXPECT_EQ (knob.getMinimum(), 430.0);
    EXPECT_EQ (knob.getMaximum(), 450.0);

    knob.setValue (445.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ ((double) instanceSettings()["referenceToneTuning"], 445.0);
    EXPECT_FLOAT_EQ (tuning().getState().frequency, 445.0f);

    struct Counter : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& p) override { writes += p == juce::Identifier ("referenceToneTuning"); }
        int writes = 0;
    } counter;
    // Counting starts with the knob at 445. The first return to 440 writes once; the second finds
    // the value already there and must add nothing.
    instanceSettings().addListener (&counter);

    ASSERT_TRUE (knob.isDoubleClickReturnEnabled());
    knob.setValue (knob.getDoubleClickReturnValue(), juce::sendNotificationSync);
    knob.setValue (knob.getDoubleClickReturnValue(), juce::sendNotificationSync);
    instanceSettings().removeListener (&counter);

    EXPECT_EQ (counter.writes, 1) << "at 440 already nothing is written";
    EXPECT_DOUBLE_EQ ((double) instanceSettings()["referenceToneTuning"], 440.0);
    EXPECT_FLOAT_EQ (tuning().getState().frequency, 440.0f);
}

// deliverPendingChange() reports true once per change and false until there is another. Calling it
// here stands in for the audio block, and an extra true would mean a click had set the same state
// again.
TEST_F (FooterTest, ForkSwitchesTheReferenceToneOnlyWhenItDiffers)
{
    auto& fork = footer().tuningButton;
    ASSERT_FALSE (tuning().getState().referenceToneOn);
    click (fork);
    EXPECT_TRUE (fork.getToggleState());
    EXPECT_TRUE (tuning().getState().referenceToneOn);

    // The audio side hands the change to its listeners at the next block.
    EXPECT_TRUE (tuning().deliverPendingChange());
    EXPECT_FALSE (tuning().deliverPendingChange());
    footer().tuningButtonToggled (true);
    EXPECT_FALSE (tuning().deliverPendingChange()) << "a click to the state the provider has changes nothing";
}

TEST_F (FooterTest, ARestoredTuningShowsOnKnobAndFork)
{
    tuning().setTuning (436.0f);
    tuning().setReferenceToneOn (true);
    tuning().deliverPendingChange();
    footer().showAudioSideState();

    EXPECT_EQ (footer().tuningSlider.getValue(), 436.0);
    EXPECT_TRUE (footer().tuningButton.getToggleState());
    // The fallback of 440 covers a setting that was not written at all, so the check fails only if
    // 436 was copied from the provider into the tree.
    EXPECT_DOUBLE_EQ ((double) instanceSettings().getProperty ("referenceToneTuning", 440.0), 440.0)
        << "showing a state writes nothing back";
}

TEST_F (FooterTest, HostTempoIsShownClampedAndNeverSentBack)
{
    auto& sync = processor->getDawSyncHandler();
    sync.setTempo (98.0, juce::sendNotificationSync);
    footer().showAudioSideState();
    EXPECT_EQ (footer().tempoSlider.getValue(), 98.0);
    EXPECT_DOUBLE_EQ (sync.getTempo(), 98.0);

    // 600 lies above the knob's range, so the display stops at 500 while the handler keeps its own
    // value. A knob that notified on being set would send 500 back.
    sync.setTempo (600.0, juce::sendNotificationSync);
    footer().showAudioSideState();
    EXPECT_EQ (footer().tempoSlider.getValue(), 500.0);
    EXPECT_DOUBLE_EQ (sync.getTempo(), 600.0) << "the knob's limit does not go back to the handler";

    // In a plug-in the knob cannot be moved.
    EXPECT_FALSE (footer().tempoSlider.isEnabled());
}

TEST_F (FooterTest, LearnModeShowsTheMapButtonsAndUndoHidesThemAgain)
{
    auto& f = footer();
    EXPECT_FALSE (f.ccClearButton.isVisible());
    click (f.ccAssignButton);
    EXPECT_TRUE (processor->getMidiCCManager().isLearning() || (bool) processor->getMidiCCManager().getMappingTree()["learn"]);
    EXPECT_TRUE (f.ccAssignButton.getToggleState());
    EXPECT_TRUE (f.ccClearButton.isVisible());
    EXPECT_TRUE (f.ccLoadButton.isVisible());
    EXPECT_TRUE (f.ccSaveButton.isVisible());

    // The button is not clicked again: undoing the click's change has to switch it off and hide
    // the map buttons.
    processor->getParameters().getUndoManager()->undo();
    EXPECT_FALSE (f.ccAssignButton.getToggleState());
    EXPECT_FALSE (f.ccSaveButton.isVisible());
}

TEST_F (FooterTest, ClearAsksWithButtonsItsTextNamesAndNoKeepsTheMappings)
{
    auto& cc = processor->getMidiCCManager();
    juce::ValueTree mapping (halvane::MidiCCManager::mappingType);
    mapping.setProperty (halvane::MidiCCManager::idProperty, "MasterVolume", nullptr);
    mapping.setProperty (halvane::MidiCCManager::ccProperty, 7, nullptr);
    cc.getMappingTree().appendChild (mapping, nullptr);

    auto& alerts = editor->getPanel().getAlertManager();
    // Checks the alert standing and presses the button with the given text. triggerClick() only
    // posts the click, so the alert is not closed while its children are being walked, and the
    // loop has to run before the result can be read. A failed ASSERT leaves this lambda, not the
    // test.
    auto pressInAlert = [&] (const juce::String& text)
    {
        ASSERT_EQ (alerts.getNumAlerts(), 1);
        auto* alert = alerts.getAlert (0);
        EXPECT_EQ (alert->getTitle(), "Clear MIDI CC Mappings");
        EXPECT_TRUE (alert->getMessage().contains ("press No")) << "the text names the buttons shown";
        EXPECT_FALSE (alert->getMessage().contains ("Cancel"));
        for (auto* child : alert->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
                button->triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    };

    click (footer().ccClearButton);
    pressInAlert ("No");
    EXPECT_EQ (cc.getMappingTree().getNumChildren(), 1);

    click (footer().ccClearButton);
    pressInAlert ("Yes");
    EXPECT_EQ (cc.getMappingTree().getNumChildren(), 0);
}

TEST_F (FooterTest, SavingTheLiveMapReportsSuccessOrTheFailure)
{
    auto& alerts = editor->getPanel().getAlertManager();
    auto& cc = processor->getMidiCCManager();
    juce::File target = cc.getMidiMapFolder().getChildFile ("Mine.hvcc");
    // Replaces the file chooser and answers at once. It captures target by reference, so assigning
    // a new file below changes what the next save is given.
    footer().askForSaveFile = [&] (std::function<void (const juce::File&)> done) { done (target); };

    footer().saveLiveMap();
    ASSERT_EQ (alerts.getNumAlerts(), 1);
    EXPECT_EQ (alerts.getAlert (0)->getTitle(), "Success");
    EXPECT_EQ (alerts.getAlert (0)->getMessage(), "Mapping file saved.");
    EXPECT_TRUE (target.existsAsFile());

    // A target inside a file cannot be written.
    target = target.getChildFile ("Inside.hvcc");
    footer().saveLiveMap();
    // The first alert is still in the list, so the new one has index 1.
    ASSERT_EQ (alerts.getNumAlerts(), 2);
    EXPECT_EQ (alerts.getAlert (1)->getTitle(), "Error");

    // Cancelled: nothing.
    target = juce::File();
    footer().saveLiveMap();
    EXPECT_EQ (alerts.getNumAlerts(), 2);
}
