/*
 * Builds the settings dialog without a window and checks its product line, layout, fonts,
 * scrolling and the button that opens the manual. The device section depends on running as the
 * standalone program, which one test simulates. Button clicks, device changes and alerts arrive
 * through the message loop, so the tests run it before they look at the result. Opening the manual
 * goes through a replaceable launcher, so no browser starts.
 */
#include "../standalone/FakeAudioDevice.h"
#include "HV_Shared_Lib/gui/FontRegistry.h"
#include "HV_Shared_Lib/gui/PluginSettingsDialogue.h"
#include "lookandfeel/Fonts.h"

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
    // Outside a format (tools, tests) no empty or "Undefined" format is named.
    EXPECT_EQ (Dialogue::getProductLine (juce::AudioProcessor::wrapperType_Undefined, "1.0"), "Osmira - v1.0");
    // A value outside the known wrapper types must also fall back to the line without a format.
    EXPECT_EQ (Dialogue::getProductLine ((juce::AudioProcessor::WrapperType) 42, "1.0"), "Osmira - v1.0");
}

TEST (PluginSettingsDialogue, TheProductLineShowsTheProductsVersion)
{
    auto tree = std::make_shared<juce::ValueTree> ("userSettings");
    halvane::gui::PluginSettingsDialogue dialogue (tree, oneRow(), nullptr);
    EXPECT_EQ (dialogue.titleLabel.getText(), "Osmira - v1.0");
}

TEST (PluginSettingsDialogue, OutsideTheStandaloneProgramItLaysOutRowsWithoutDevices)
{
    // The layout below holds only without the device section, so a wrong mode ends the test here
    // instead of failing every position.
    ASSERT_FALSE (juce::JUCEApplicationBase::isStandaloneApp());
    auto tree = std::make_shared<juce::ValueTree> ("userSettings");
    halvane::gui::PluginSettingsDialogue dialogue (tree, oneRow(), nullptr);
    dialogue.setSize (600, 700);

    // The title ends at 218 + 358 = 576, which is 24 pixels from the right edge of the 600 pixel
    // dialog. The manual button ends at the same x and starts where the title stops, at 24 + 30 =
    // 54.
    EXPECT_EQ (dialogue.titleLabel.getBounds(), juce::Rectangle<int> (218, 24, 358, 30));
    EXPECT_EQ (dialogue.manualButton.getBounds(), juce::Rectangle<int> (487, 54, 89, 28));
    EXPECT_EQ (dialogue.settingsWindow.getBounds(), juce::Rectangle<int> (24, 134, 552, 542)) << "24 pixels of margin on every side";
    EXPECT_EQ (dialogue.settingsWindow.getAudioSettings(), nullptr);
    EXPECT_FALSE (dialogue.viewport.isVisible());
    // These bounds are relative to the settings component, which is 552 wide, so the row starts at
    // its middle.
    EXPECT_EQ (dialogue.settingsWindow.getSettingsComponent().getOption (0).getBounds(),
               juce::Rectangle<int> (276, 0, 248, 24));

    // The flag is atomic so that the launcher may also run on another thread than this one.
    std::atomic<bool> asked { false };
    juce::String opened;
    dialogue.linkOpener.launcher = [&] (const juce::String& address, const std::function<bool()>&)
    {
        // The address is stored before the flag is set, so a loop that sees the flag also sees the
        // complete address.
        opened = address;
        asked = true;
        return true;
    };
    // triggerClick only posts the click. The loop below delivers it and gives up after 200 turns
    // of 10 ms, about two seconds.
    dialogue.manualButton.triggerClick();
    for (int i = 0; i < 200 && ! asked; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    // A little more time lets an alert appear if the result were wrongly taken as a failure, since
    // the check for no alerts would otherwise run too early.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (opened, halvane::gui::PluginSettingsDialogue::manualAddress);
    EXPECT_EQ (dialogue.alerts.getNumAlerts(), 0) << "an address the browser took needs no word";

    // It paints without a window.
    juce::Image picture (juce::Image::ARGB, 600, 700, true);
    juce::Graphics g (picture);
    dialogue.paintEntireComponent (g, true);
    EXPECT_EQ (picture.getPixelAt (1, 350), juce::Colour (0xfffe5000)) << "the accent frame";
}

namespace
{
/** Makes the framework believe it runs as the standalone program. */
struct ScopedStandaloneMode
{
    // JUCE takes the program for a standalone one when this function pointer is set. The function
    // returns null because only its presence matters here.
    ScopedStandaloneMode() { juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; }; }
    // The pointer is global, so leaving it set would change the mode for the tests that run
    // afterwards.
    ~ScopedStandaloneMode() { juce::JUCEApplicationBase::createInstance = previous; }
    // This initialiser runs before the constructor body, so it keeps the pointer as it was before
    // the replacement.
    juce::JUCEApplicationBase::CreateInstanceFunction previous = juce::JUCEApplicationBase::createInstance;
};

std::vector<halvane::gui::PluginSettingsComponent::Setting> fourRows()
{
    return { { { "100%", "110%" }, "Patch browser font scale", "ptbFontSize" },
             { { "1", "2" }, "Tooltip timeout length (seconds)", "TimeoutLength" },
             { { "Off", "On" }, "MPE enabled by default", "enableMpeByDefault" },
             { { "Normal", "Round Robin" }, "Voice allocation mode", "voiceAllocationMode" } };
}
} // namespace

TEST (PluginSettingsDialogue, WhenTheDeviceSectionGrowsEveryRowStaysReachableByScrolling)
{
    // Must come before the dialog is built, and being the first local it is also restored last,
    // after the dialog is gone.
    const ScopedStandaloneMode standalone;
    juce::AudioDeviceManager devices;
    devices.addAudioDeviceType (std::make_unique<osmira::testing::FakeAudioDeviceType> (256));
    auto tree = std::make_shared<juce::ValueTree> ("userSettings");
    tree->setProperty ("activeMidiChannel", 0, nullptr);
    halvane::gui::PluginSettingsDialogue dialogue (tree, fourRows(), nullptr);
    juce::Value mute;
    // The dialog takes ownership of the section, while the section works on the local device
    // manager and mute value. Both are declared before it and therefore outlive it.
    dialogue.settingsWindow.addDeviceSection (std::make_unique<halvane::gui::AudioMidiSettingsWindow> (devices, mute, false, 0, 2));
    dialogue.setSize (600, 700);
    ASSERT_TRUE (dialogue.viewport.isVisible());

    const auto lastRowIsInside = [&dialogue]
    {
        auto& rows = dialogue.settingsWindow.getSettingsComponent();
        const auto& last = rows.getOption (rows.getNumRows() - 1);
        // The bottom of the row is relative to the rows component, so that component's own y is
        // added to compare it with the window's height.
        return rows.getY() + last.getBottom() <= dialogue.settingsWindow.getHeight();
    };
    EXPECT_TRUE (lastRowIsInside());

    // Opening a device adds its boxes and channel lists: the section grows, and so does the window
    // that the viewport scrolls.
    const auto before = dialogue.settingsWindow.getHeight();
    // Choosing the type opens its device, and the next line makes sure that it did, since the
    // growth below depends on it.
    devices.setCurrentAudioDeviceType ("Fake", true);
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
    // The device manager announces changes through the message loop, so the section is laid out
    // anew only after the loop has run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_GT (dialogue.settingsWindow.getHeight(), before);
    EXPECT_EQ (dialogue.settingsWindow.getHeight(), dialogue.settingsWindow.getNeededHeight());
    EXPECT_TRUE (lastRowIsInside());
    // The rows must move down with the growing section and keep at least 24 pixels of distance
    // from it.
    EXPECT_GE (dialogue.settingsWindow.getSettingsComponent().getY(), dialogue.settingsWindow.getAudioSettings()->getBottom() + 24);

    // Scrolled to the end, the last row shows in the viewport.
    dialogue.viewport.setViewPosition (0, dialogue.settingsWindow.getHeight());
    auto& rows = dialogue.settingsWindow.getSettingsComponent();
    const auto& last = rows.getOption (rows.getNumRows() - 1);
    // The position requested above lies past the end, and the viewport limits it to the last
    // possible one. getLocalArea then converts the row's bounds to viewport coordinates, scrolling
    // included.
    const auto lastInViewport = dialogue.viewport.getLocalArea (&last, last.getLocalBounds());
    EXPECT_TRUE (dialogue.viewport.getLocalBounds().contains (lastInViewport)) << lastInViewport.toString();
}

TEST (PluginSettingsDialogue, LabelsAndButtonsUseTheEmbeddedOswaldFace)
{
    // Registered first, so that Oswald can be found when the dialog and its look and feel ask for
    // it.
    osmira::lookandfeel::registerEmbeddedFonts();
    auto tree = std::make_shared<juce::ValueTree> ("userSettings");
    halvane::gui::PluginSettingsDialogue dialogue (tree, fourRows(), nullptr);
    dialogue.setSize (600, 700);
    // The cast to a reference throws if the dialog uses another look and feel, which fails the
    // test at this point.
    auto& lookAndFeel = dynamic_cast<halvane::gui::PluginSettingsDialogue::DialogLF&> (dialogue.getLookAndFeel());
    const auto oswald = halvane::gui::FontRegistry::getInstance()->findTypeface ("Oswald", false);
    ASSERT_NE (oswald, nullptr);

    juce::Label label;
    // Comparing the typeface pointers shows that the registered face itself is used, not another
    // font of the same name.
    EXPECT_EQ (lookAndFeel.getLabelFont (label).getTypefacePtr(), oswald);
    EXPECT_EQ (lookAndFeel.getTextButtonFont (dialogue.manualButton, 30).getTypefacePtr(), oswald);
    EXPECT_FLOAT_EQ (lookAndFeel.getLabelFont (label).getHeight(), 24.0f);

    // A row's label keeps its descenders: "Tooltip timeout length" has ink in the bottom fifth of its box.
    auto& rows = dialogue.settingsWindow.getSettingsComponent();
    auto* rowLabel = &rows.getOption (1).label;
    ASSERT_EQ (rowLabel->getText(), "Tooltip timeout length (seconds):");
    const auto picture = rowLabel->createComponentSnapshot (rowLabel->getLocalBounds(), true, 1.0f);
    int ink = 0;
    // The scan covers the bottom fifth only. In a box 24 pixels high it would start at 24 * 4 / 5
    // = 19 and cover the rows 19 to 23.
    for (int y = picture.getHeight() * 4 / 5; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            ink += picture.getPixelAt (x, y).getAlpha() > 128 && picture.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT (ink, 5) << "the g and the y reach below the line";
}

TEST (PluginSettingsDialogue, WhenTheManualCannotBeOpenedAnAlertSaysSoAndGivesTheAddress)
{
    auto tree = std::make_shared<juce::ValueTree> ("userSettings");
    halvane::gui::PluginSettingsDialogue dialogue (tree, oneRow(), nullptr);
    dialogue.setSize (600, 700);
    // Returning false reports that the address could not be opened, which is the only trigger for
    // the alert.
    dialogue.linkOpener.launcher = [] (const juce::String&, const std::function<bool()>&) { return false; };

    dialogue.manualButton.triggerClick();
    // Waits up to about three seconds, because both the click and the report of the failure may
    // need turns of the message loop. It ends as soon as an alert exists.
    for (int i = 0; i < 300 && dialogue.alerts.getNumAlerts() == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    // Stops the test when there is no alert, since the next lines use the first one.
    ASSERT_EQ (dialogue.alerts.getNumAlerts(), 1);
    auto* alert = dynamic_cast<halvane::gui::AlertWithTextbox*> (dialogue.alerts.getAlert (0));
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitle(), "Error");
    EXPECT_TRUE (alert->getMessage().contains ("could not be opened")) << alert->getMessage();
    EXPECT_EQ (alert->textEditor->getText(), halvane::gui::PluginSettingsDialogue::manualAddress) << "ready to copy";
    // The alert has to be a child of the dialog, so that it appears within it and not as a
    // separate window.
    EXPECT_TRUE (dialogue.isParentOf (alert));

    // the whole address is in view, selected, in a read-only box across the dialog
    EXPECT_GE (alert->getWidth(), 600 - 48);
    auto& box = *alert->textEditor;
    EXPECT_TRUE (box.isReadOnly());
    EXPECT_EQ (box.getHighlightedText(), halvane::gui::PluginSettingsDialogue::manualAddress);
    // The usable width for text is what remains of the box after the left indent and the borders
    // on both sides.
    const auto room = box.getWidth() - box.getLeftIndent() - box.getBorder().getLeftAndRight();
    EXPECT_LE (box.getFont().getStringWidthFloat (box.getText()), (float) room);
    // Together with the width check, this rules out making the address fit by shrinking it until
    // it is hard to read.
    EXPECT_GE (box.getFont().getHeight(), 14.0f);
}
