/*
 * Hands the processor's settings, patch manager, tuning provider and MIDI CC manager to the header
 * and footer, and runs the settings dialog. The dialog is built anew at each opening and owned by
 * the frame. Closing it only hides it, so the code tests both the pointer and the visibility to
 * tell whether it is open.
 */
#include "editor/PluginFrame.h"

#include "HV_Shared_Lib/gui/PluginSettingsDialogue.h"
#include "processor/PluginProcessor.h"

namespace osmira::components
{
PluginFrame::PluginFrame (PluginProcessor& owner, std::function<bool()> alertStanding, halvane::gui::AlertManager* alerts)
    : PluginFrameComponent (owner.getParameters().getValueTreeState()),
      processor (owner),
      isAlertStanding (std::move (alertStanding))
{
    header.setName ("header");
    footer.setName ("footer");

    header.setInstanceSettings (owner.getInstanceSettings().getTree());
    header.setUserSettings (owner.getUserSettings().getTree());
    header.setPatchManager (&owner.getPatchManager());
    header.settingsButton.onClick = [this] { showSettingsWindow(); };

    footer.setGlobalTuningProvider (owner.getGlobalTuningProvider());
    footer.setMidiCCManager (&owner.getMidiCCManager(), alerts);
}

PluginFrame::~PluginFrame() = default;

bool PluginFrame::hitTest (int x, int y)
{
    // The function is tested first because calling an empty std::function throws.
    return PluginFrameComponent::hitTest (x, y) || (isAlertStanding != nullptr && isAlertStanding());
}

std::vector<halvane::gui::PluginSettingsComponent::Setting> PluginFrame::createSettingsList()
{
    return {
        { { "100%", "110%", "120%", "130%", "140%", "150%" }, "Patch browser font scale", "ptbFontSize" },
        { { "1", "2", "3", "4", "5" }, "Tooltip timeout length (seconds)", "TimeoutLength" },
        { { "Off", "On" }, "MPE enabled by default", "enableMpeByDefault" },
        { { "Normal", "Round Robin" }, "Voice allocation mode", "voiceAllocationMode" },
    };
}

void PluginFrame::showSettingsWindow()
{
    if (settingsDialogWindow != nullptr && settingsDialogWindow->isVisible())
    {
        settingsDialogWindow->closeButtonPressed();
        return;
    }

    // Copying a ValueTree shares its data, so what the dialog changes through this pointer lands
    // in the processor's user settings.
    auto settings = std::make_shared<juce::ValueTree> (processor.getUserSettings().getTree());
    auto content = std::make_unique<halvane::gui::PluginSettingsDialogue> (settings, createSettingsList(), &processor);
    content->setSize (600, 700);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = TRANS ("Settings");
    // Read before the release below, which leaves `content` null.
    options.dialogBackgroundColour = content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.content.setOwned (content.release());
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;

    // The new window is created first; reset then deletes the hidden one from the previous
    // opening.
    settingsDialogWindow.reset (options.create());
    settingsDialogWindow->centreWithSize (settingsDialogWindow->getWidth(), settingsDialogWindow->getHeight());
    settingsDialogWindow->setVisible (true);
    // The dialog takes the keyboard, so that Escape reaches it.
    settingsDialogWindow->toFront (true);
}

bool PluginFrame::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Returning false leaves the key to other handlers, so Escape is consumed only while the
    // dialog shows.
    if (key != juce::KeyPress::escapeKey || settingsDialogWindow == nullptr || ! settingsDialogWindow->isVisible())
        return false;

    settingsDialogWindow->closeButtonPressed();
    return true;
}
} // namespace osmira::components
