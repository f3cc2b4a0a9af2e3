#include "HV_Shared_Lib/gui/PluginSettingsDialogue.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
std::vector<halvane::gui::PluginSettingsComponent::Setting> oneRow()
{
    return { { { "Off", "On" }, "MPE enabled by default", "enableMpeByDefault" } };
}
} // namespace

TEST (PluginSettingsDialogue, ProductLineNamesTheFormat)
{
    using Dialogue = halvane::gui::PluginSettingsDialogue;
    EXPECT_EQ (Dialogue::getProductLine (juce::AudioProcessor::wrapperType_VST3, "1.0"), "Osmira (VST3) - v1.0");
    EXPECT_EQ (Dialogue::getProductLine (juce::AudioProcessor::wrapperType_Standalone, "1.0"), "Osmira (Standalone) - v1.0");
    EXPECT_EQ (Dialogue::getProductLine (juce::AudioProcessor::wrapperType_VST, "1.0"), "Osmira (VST) - v1.0");
    EXPECT_EQ (Dialogue::getProductLine ((juce::AudioProcessor::WrapperType) 42, "1.0"), "Osmira () - v1.0");
}

TEST (PluginSettingsDialogue, OutsideTheStandaloneProgramItLaysOutRowsWithoutDevices)
{
    ASSERT_FALSE (juce::JUCEApplicationBase::isStandaloneApp());
    auto tree = std::make_shared<juce::ValueTree> ("userSettings");
    halvane::gui::PluginSettingsDialogue dialogue (tree, oneRow(), nullptr);
    dialogue.setSize (600, 700);

    EXPECT_EQ (dialogue.titleLabel.getBounds(), juce::Rectangle<int> (218, 24, 358, 30));
    EXPECT_EQ (dialogue.manualButton.getBounds(), juce::Rectangle<int> (487, 54, 89, 28));
    EXPECT_EQ (dialogue.settingsWindow.getBounds(), juce::Rectangle<int> (24, 134, 552, 542)) << "24 pixels of margin on every side";
    EXPECT_EQ (dialogue.settingsWindow.getAudioSettings(), nullptr);
    EXPECT_FALSE (dialogue.viewport.isVisible());
    EXPECT_EQ (dialogue.settingsWindow.getSettingsComponent().getOption (0).getBounds(),
               juce::Rectangle<int> (276, 0, 248, 24));

    std::atomic<bool> asked { false };
    juce::String opened;
    dialogue.linkOpener.launcher = [&] (const juce::String& address, const std::function<bool()>&)
    {
        opened = address;
        asked = true;
        return true;
    };
    dialogue.manualButton.triggerClick();
    for (int i = 0; i < 200 && ! asked; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (opened, halvane::gui::PluginSettingsDialogue::manualAddress);
    EXPECT_EQ (dialogue.alerts.getNumAlerts(), 0) << "an address the browser took needs no word";

    // It paints without a window.
    juce::Image picture (juce::Image::ARGB, 600, 700, true);
    juce::Graphics g (picture);
    dialogue.paintEntireComponent (g, true);
    EXPECT_EQ (picture.getPixelAt (1, 350), juce::Colour (0xfffe5000)) << "the accent frame";
}

TEST (PluginSettingsDialogue, WhenTheManualCannotBeOpenedAnAlertSaysSoAndGivesTheAddress)
{
    auto tree = std::make_shared<juce::ValueTree> ("userSettings");
    halvane::gui::PluginSettingsDialogue dialogue (tree, oneRow(), nullptr);
    dialogue.setSize (600, 700);
    dialogue.linkOpener.launcher = [] (const juce::String&, const std::function<bool()>&) { return false; };

    dialogue.manualButton.triggerClick();
    for (int i = 0; i < 300 && dialogue.alerts.getNumAlerts() == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    ASSERT_EQ (dialogue.alerts.getNumAlerts(), 1);
    auto* alert = dynamic_cast<halvane::gui::AlertWithTextbox*> (dialogue.alerts.getAlert (0));
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitle(), "Error");
    EXPECT_TRUE (alert->getMessage().contains ("could not be opened")) << alert->getMessage();
    EXPECT_EQ (alert->textEditor->getText(), halvane::gui::PluginSettingsDialogue::manualAddress) << "ready to copy";
    EXPECT_TRUE (dialogue.isParentOf (alert));
}
