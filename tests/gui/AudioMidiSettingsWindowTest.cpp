/*
 * Checks the audio and MIDI settings section, first as a window of its own and then inside a
 * PluginSettingsWindow bound to a value tree. No test opens a device, so the results don't hang on
 * a working sound card. The tests run the message loop where a control is updated by a posted
 * message, and read it straight away where the change is synchronous.
 */
#include "HV_Shared_Lib/gui/AudioMidiSettingsWindow.h"
#include "HV_Shared_Lib/gui/PluginSettingsWindow.h"

#include <gtest/gtest.h>

namespace
{
// Searches depth first and stops at the first exact match. A combo box's entries are not child
// components, so they are read from the box itself before its children are searched.
bool listsItem (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            for (int i = 0; i < box->getNumItems(); ++i)
                if (box->getItemText (i) == text)
                    return true;
        if (listsItem (*child, text))
            return true;
    }
    return false;
}
} // namespace

TEST (AudioMidiSettingsWindow, WithNoOpenDeviceTheSectionListsTheTypesAndTheChannelBox)
{
    juce::AudioDeviceManager devices; // never opened: the "no device" state
    juce::Value mute { false };
    halvane::gui::AudioMidiSettingsWindow window (devices, mute, false, 2, 2);
    window.setSize (552, 50);
    // Called directly, so the test need not wait for the timer to fire.
    window.selector.timerCallback();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (devices.getCurrentAudioDevice(), nullptr);
    const auto& types = devices.getAvailableDeviceTypes();
    // With fewer than two types nothing is asked about their names.
    if (types.size() >= 2)
        for (auto* type : types)
            EXPECT_TRUE (listsItem (window, type->getTypeName())) << type->getTypeName();

    auto& box = *window.selector.activeMidiChannelBox;
    // "ALL" comes first, so the index of each channel equals its number: index 16 reads "16".
    ASSERT_EQ (box.getNumItems(), 17);
    EXPECT_EQ (box.getItemText (0), "ALL");
    EXPECT_EQ (box.getItemText (16), "16");
    EXPECT_EQ (box.getSelectedItemIndex(), 0);
    EXPECT_EQ (window.selector.activeMidiChannelLabel->getText(), "Active MIDI channel");
    EXPECT_FALSE (listsItem (window, "<< none >>")) << "no MIDI output choice";

    // Without a feedback risk there is no mute row and the selector starts at the top.
    EXPECT_EQ (window.muteInputButton.getParentComponent(), nullptr);
    EXPECT_EQ (window.selector.getY(), 0);
    EXPECT_GT (window.getRecommendedHeight(), 0);
}

TEST (AudioMidiSettingsWindow, MuteRowFollowsTheHoldersSwitch)
{
    juce::AudioDeviceManager devices;
    juce::Value mute { false };
    halvane::gui::AudioMidiSettingsWindow window (devices, mute, true, 2, 2);
    window.setSize (500, 400);

    EXPECT_EQ (window.muteInputButton.getParentComponent(), &window);
    EXPECT_EQ (window.muteInputButton.getBounds(), juce::Rectangle<int> (175, 12, 300, 24));
    window.muteInputButton.triggerClick();
    // triggerClick() only posts the click, so the value changes once the loop has run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE ((bool) mute.getValue());
}

TEST (PluginSettingsWindow, ChannelBoxIsBoundToTheActiveMidiChannelSetting)
{
    auto tree = std::make_shared<juce::ValueTree> ("userSettings");
    tree->setProperty ("activeMidiChannel", 3, nullptr);
    halvane::gui::PluginSettingsWindow settings (tree, {}, nullptr);
    juce::AudioDeviceManager devices;
    juce::Value mute;
    // Ownership passes to the settings window, so the section is reached through
    // getAudioSettings() from here on.
    settings.addDeviceSection (std::make_unique<halvane::gui::AudioMidiSettingsWindow> (devices, mute, false, 0, 2));
    settings.setSize (552, 900);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    auto& box = *settings.getAudioSettings()->selector.activeMidiChannelBox;
    EXPECT_EQ (box.getSelectedItemIndex(), 3);

    // The synchronous notification writes the tree before the call returns, so no message loop is
    // needed.
    box.setSelectedItemIndex (5, juce::sendNotificationSync);
    EXPECT_EQ ((int) (*tree)["activeMidiChannel"], 5);

    tree->setProperty ("activeMidiChannel", 16, nullptr);
    EXPECT_EQ (box.getSelectedItemIndex(), 16);
    EXPECT_EQ ((int) (*tree)["activeMidiChannel"], 16) << "the box did not echo";

    EXPECT_EQ (settings.getSettingsComponent().getY(), settings.getAudioSettings()->getBottom() + 24);
}

TEST (PluginSettingsWindow, WithoutTheSettingTheChannelBoxIsLeftOut)
{
    auto tree = std::make_shared<juce::ValueTree> ("userSettings");
    halvane::gui::PluginSettingsWindow settings (tree, {}, nullptr);
    juce::AudioDeviceManager devices;
    juce::Value mute;
    settings.addDeviceSection (std::make_unique<halvane::gui::AudioMidiSettingsWindow> (devices, mute, false, 0, 2));

    auto& selector = settings.getAudioSettings()->selector;
    // The box object still exists without a parent, but the label is null and must not be
    // dereferenced.
    EXPECT_EQ (selector.activeMidiChannelBox->getParentComponent(), nullptr);
    EXPECT_EQ (selector.activeMidiChannelLabel, nullptr);
}
