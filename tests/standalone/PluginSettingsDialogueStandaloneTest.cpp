/*
 * Opens the standalone program's window with its editor and works the settings dialog from inside
 * the process: clicks are triggered, keys are handed to a window's peer, and the message loop is
 * run by hand in short slices so that posted work takes effect. A guard object decides whether the
 * framework reports a standalone program, and with it whether the dialog carries a device section.
 * Each test opens its own window on settings owned by the fixture. The last test closes the audio
 * device and counts the alerts that the editor's panel raises about it.
 */
#include "HV_Shared_Lib/gui/PluginSettingsDialogue.h"
#include "HV_Shared_Lib/standalone/StandaloneFilterWindow.h"
#include "FakeAudioDevice.h"
#include "StandaloneTestSupport.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
/** Makes the framework believe it runs as the standalone program, as our program does. */
struct ScopedStandaloneMode
{
    // isStandaloneApp() only asks whether this function pointer is set, so a function that returns
    // null is enough.
    ScopedStandaloneMode() { juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; }; }
    // The pointer is global to the process. Left set, it would make later tests run as the
    // standalone program, and the plug-in test asserts that it is not set.
    ~ScopedStandaloneMode() { juce::JUCEApplicationBase::createInstance = previous; }
    // Initialised before the constructor's body runs, so it holds the value from before the
    // change.
    juce::JUCEApplicationBase::CreateInstanceFunction previous = juce::JUCEApplicationBase::createInstance;
};

// Owns the settings and builds windows on them. The window belongs to the test body and is
// therefore destroyed before the fixture.
struct SettingsDialogueTest : ::testing::Test
{
    std::unique_ptr<halvane::StandaloneFilterWindow> openWindow()
    {
        // The window gets a pointer to the fixture's settings, so it must not outlive `files`.
        auto window = std::make_unique<halvane::StandaloneFilterWindow> ("Osmira", juce::Colours::darkgrey, &files.settings);
        window->setVisible (true);
        return window;
    }

    osmira::testing::ScopedStandaloneSettings files;
};
} // namespace

TEST_F (SettingsDialogueTest, InTheStandaloneProgramTheSettingsButtonOpensAndClosesTheDialogWithItsDevices)
{
    // Declared before the window and so destroyed after it: the mode holds for the window's whole
    // life.
    const ScopedStandaloneMode standalone;
    ASSERT_TRUE (juce::JUCEApplicationBase::isStandaloneApp());
    const auto window = openWindow();
    auto* editor = dynamic_cast<PluginEditor*> (window->getAudioProcessor()->getActiveEditor());
    ASSERT_NE (editor, nullptr);
    auto& frame = editor->getPanel().getFrame();

    // triggerClick() posts the click and returns; it is handled only when the message loop runs,
    // hence the slice after it.
    frame.header.settingsButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    auto* dialogWindow = frame.getSettingsDialogWindow();
    ASSERT_NE (dialogWindow, nullptr);
    EXPECT_TRUE (dialogWindow->isVisible());
    auto* dialogue = dynamic_cast<halvane::gui::PluginSettingsDialogue*> (dialogWindow->getContentComponent());
    ASSERT_NE (dialogue, nullptr);
    // Built at 600 x 700; a bare virtual display without window manager may add its frame's few pixels.
    EXPECT_NEAR (dialogue->getWidth(), 600, 40);
    EXPECT_NEAR (dialogue->getHeight(), 700, 40);
    EXPECT_TRUE (dialogue->titleLabel.getText().startsWith ("Osmira (Standalone) - v"));

    // The device section sits above the rows, also when no sound card could be opened.
    auto* devices = dialogue->settingsWindow.getAudioSettings();
    ASSERT_NE (devices, nullptr);
    EXPECT_TRUE (dialogue->viewport.isVisible());
    // At least 24 pixels separate the device section from the rows below it.
    EXPECT_GE (dialogue->settingsWindow.getSettingsComponent().getY(), devices->getBottom() + 24);
    // Runs the timer's work directly instead of waiting for the timer to fire.
    devices->selector.timerCallback();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    // The channel box writes the user setting.
    devices->selector.activeMidiChannelBox->setSelectedItemIndex (5, juce::sendNotificationSync);
    auto* processor = dynamic_cast<PluginProcessor*> (window->getAudioProcessor());
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ ((int) processor->getUserSettings().getTree()["activeMidiChannel"], 5);

    frame.header.settingsButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (dialogWindow->isVisible()) << "Settings again closes it";

    frame.header.settingsButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_NE (frame.getSettingsDialogWindow(), nullptr);
    EXPECT_TRUE (frame.getSettingsDialogWindow()->isVisible()) << "and again opens a fresh one";
    // The window and its content are fetched again, since the pointers from the first opening may
    // no longer apply.
    auto* fresh = dynamic_cast<halvane::gui::PluginSettingsDialogue*> (frame.getSettingsDialogWindow()->getContentComponent());
    ASSERT_NE (fresh, nullptr);
    // The new box was never touched, so its 5 must come from the user setting written above.
    EXPECT_EQ (fresh->settingsWindow.getAudioSettings()->selector.activeMidiChannelBox->getSelectedItemIndex(), 5);
}

// Uses no ScopedStandaloneMode, which is the only difference in the set-up: the same window is
// opened, but the dialog must leave the device section out.
TEST_F (SettingsDialogueTest, InAPlugInTheDialogHasNoDeviceSection)
{
    ASSERT_FALSE (juce::JUCEApplicationBase::isStandaloneApp());
    const auto window = openWindow();
    auto* editor = dynamic_cast<PluginEditor*> (window->getAudioProcessor()->getActiveEditor());
    ASSERT_NE (editor, nullptr);
    auto& frame = editor->getPanel().getFrame();

    frame.showSettingsWindow();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_NE (frame.getSettingsDialogWindow(), nullptr);
    auto* dialogue = dynamic_cast<halvane::gui::PluginSettingsDialogue*> (frame.getSettingsDialogWindow()->getContentComponent());
    ASSERT_NE (dialogue, nullptr);
    EXPECT_EQ (dialogue->settingsWindow.getAudioSettings(), nullptr);
    // Without the section the rows fill the dialog below 134 pixels with margins of 24. At 600 x
    // 700 that gives 552 x 542, ending at x = 576 and y = 676.
    EXPECT_EQ (dialogue->settingsWindow.getBounds(),
               juce::Rectangle<int> (24, 134, dialogue->getWidth() - 48, dialogue->getHeight() - 158));
    // The same call closes an open dialog, at once and without the message loop.
    frame.showSettingsWindow();
    EXPECT_FALSE (frame.getSettingsDialogWindow()->isVisible());
}

TEST_F (SettingsDialogueTest, EscapeClosesTheDialogEveryTimeWhereverTheKeyboardIs)
{
    const ScopedStandaloneMode standalone;
    const auto window = openWindow();
    auto* editor = dynamic_cast<PluginEditor*> (window->getAudioProcessor()->getActiveEditor());
    ASSERT_NE (editor, nullptr);
    auto& frame = editor->getPanel().getFrame();
    const auto pumpUntil = [] (std::function<bool()> done)
    {
        // Up to 300 slices of 10 ms, about 3 s. The condition is asked once more at the end, so a
        // success in the last slice counts.
        for (int i = 0; i < 300 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return done();
    };
    const juce::KeyPress escape (juce::KeyPress::escapeKey);

    // The key as the window system hands it to a window: to the component that has the keyboard,
    // then up through its parents. The keyboard is in the dialog (on one of its boxes, after a click
    // there), or it stayed in the editor's window.
    for (int attempt = 0; attempt < 6; ++attempt)
    {
        SCOPED_TRACE (attempt);
        // This call toggles, so it opens the dialog only because the round before left it closed.
        frame.showSettingsWindow();
        auto* dialog = frame.getSettingsDialogWindow();
        ASSERT_NE (dialog, nullptr);
        // A component can take the keyboard focus only once it is showing in a native window.
        ASSERT_TRUE (pumpUntil ([dialog] { return dialog->isShowing() && dialog->getPeer() != nullptr; }));
        auto* dialogue = dynamic_cast<halvane::gui::PluginSettingsDialogue*> (dialog->getContentComponent());
        ASSERT_NE (dialogue, nullptr);

        juce::ComponentPeer* peer = nullptr;
        if (attempt % 2 == 0)
        {
            auto& box = dialogue->settingsWindow.getSettingsComponent().getOption (attempt / 2);
            box.grabKeyboardFocus();
            ASSERT_TRUE (box.hasKeyboardFocus (false));
            peer = dialog->getPeer();
        }
        else
        {
            editor->grabKeyboardFocus();
            ASSERT_TRUE (editor->hasKeyboardFocus (false));
            peer = editor->getPeer();
        }

        ASSERT_NE (peer, nullptr);
        // True means that some component used the key. The dialog must be gone by the time the
        // call returns, as no message loop runs before the next check.
        EXPECT_TRUE (peer->handleKeyPress (escape));
        EXPECT_FALSE (dialog->isVisible()) << "Escape left the dialog open";
    }

    // With the dialog closed, Escape in the editor is left to others.
    editor->grabKeyboardFocus();
    // False means that nobody used the key, so a host could still act on it.
    EXPECT_FALSE (editor->getPeer()->handleKeyPress (escape));
}

// The notice depends on two things, whether an output is open and whether it was already reported.
// The test sets both through the plug-in holder and looks at each in turn.
TEST_F (SettingsDialogueTest, WithNoAudioOutputOpenTheEditorSaysSoOnceAndHowToChooseOne)
{
    const ScopedStandaloneMode standalone;
    const auto window = openWindow();
    auto* holder = window->getPluginHolder();
    ASSERT_NE (holder, nullptr);
    auto* editor = dynamic_cast<PluginEditor*> (window->getAudioProcessor()->getActiveEditor());
    ASSERT_NE (editor, nullptr);
    auto& panel = editor->getPanel();
    auto& alerts = panel.getAlertManager();
    const auto pumpUntil = [] (std::function<bool()> done)
    {
        for (int i = 0; i < 300 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return done();
    };
    // Counts by the message text, so other alerts the program may raise do not disturb the result.
    const auto noticesShown = [&alerts]
    {
        int count = 0;
        for (int i = 0; i < alerts.getNumAlerts(); ++i)
            count += alerts.getAlert (i)->getMessage() == osmira::panels::PluginPanel::noAudioOutputMessage ? 1 : 0;
        return count;
    };
    ASSERT_TRUE (pumpUntil ([editor] { return editor->isShowing(); }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    // Whatever the machine opened at start: with no output open, the next look tells the player.
    holder->deviceManager.closeAudioDevice();
    // The start may already have reported a missing output, and the flag would then keep the next
    // look quiet.
    holder->noAudioOutputReported = false;
    // Runs from the last to the first, so that an alert leaving the list cannot shift the ones
    // still to come.
    for (int i = alerts.getNumAlerts(); --i >= 0;)
        alerts.getAlert (i)->setVisible (false);
    ASSERT_TRUE (pumpUntil ([&alerts] { return alerts.getNumAlerts() == 0; }));

    panel.reportNoAudioOutput();
    ASSERT_TRUE (pumpUntil ([&] { return noticesShown() == 1; }));
    // The list was emptied before, so the notice stands at index 0.
    EXPECT_EQ (alerts.getAlert (0)->getTitle(), "WARNING");
    EXPECT_TRUE (osmira::panels::PluginPanel::noAudioOutputMessage.contains ("No audio output is open"));
    EXPECT_TRUE (osmira::panels::PluginPanel::noAudioOutputMessage.contains ("choose an audio device type and an output device"));

    // Once per run: a second look, or a new editor, says nothing more.
    panel.reportNoAudioOutput();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (noticesShown(), 1);

    // With an output open nothing is said.
    holder->noAudioOutputReported = false;
    // The flag was cleared just above, so only the open device can be the reason for the silence
    // that follows.
    ASSERT_NE (osmira::testing::useFakeDevice (holder->deviceManager, 256), nullptr);
    // Takes the earlier notice away, so that the final count of 0 speaks for the last call alone.
    alerts.getAlert (0)->setVisible (false);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    panel.reportNoAudioOutput();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (noticesShown(), 0);
}
