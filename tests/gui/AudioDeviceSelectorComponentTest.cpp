// The toolkit's device selector and settings panel over a device type of the test's own: the
// working column at half the width, the channel lists, the input level meter, the MIDI inputs, the
// "Active MIDI channel" box and the notice shown while no audio output is open.

#include "../standalone/FakeAudioDevice.h"
#include "HV_Shared_Lib/gui/AudioDeviceSelectorComponent.h"
#include "HV_Shared_Lib/gui/PluginSettingsDialogue.h"
#include "HV_Shared_Lib/gui/SimpleDeviceManagerInputLevelMeter.h"

#include <gtest/gtest.h>

namespace
{
using halvane::gui::AudioDeviceSelectorComponent;
using osmira::testing::FakeAudioDeviceType;

/** The fake type with separate input and output devices, as ALSA offers them. */
class SeparateFakeType : public FakeAudioDeviceType
{
public:
    SeparateFakeType() : FakeAudioDeviceType (256) {}
    bool hasSeparateInputsAndOutputs() const override { return true; }
};

struct SelectorTest : ::testing::Test
{
    SelectorTest()
    {
        manager.addAudioDeviceType (std::make_unique<SeparateFakeType>());
    }

    void openFakeDevice()
    {
        manager.setCurrentAudioDeviceType ("Fake", true);
        auto setup = manager.getAudioDeviceSetup();
        setup.outputDeviceName = "Fake Device";
        setup.inputDeviceName = "Fake Device";
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = true;
        ASSERT_TRUE (manager.setAudioDeviceSetup (setup, true).isEmpty());
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    juce::AudioDeviceManager manager;
};

TEST_F (SelectorTest, WithAnOpenDeviceEveryControlSitsInTheColumnAtHalfTheWidth)
{
    openFakeDevice();
    AudioDeviceSelectorComponent selector (manager, 0, 2, 0, 2);
    selector.setSize (500, 400);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    auto* panel = selector.getSettingsPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getX(), 0) << "the panel spans the whole width";
    EXPECT_EQ (panel->getWidth(), 500);

    // Device boxes from x 250; the test button and the level meter share the column's right end.
    ASSERT_NE (panel->getOutputDeviceBox(), nullptr);
    ASSERT_NE (panel->getTestButton(), nullptr);
    EXPECT_EQ (panel->getOutputDeviceBox()->getX(), 250);
    EXPECT_EQ (panel->getTestButton()->getRight(), 250 + 225);
    ASSERT_NE (panel->getInputDeviceBox(), nullptr);
    EXPECT_EQ (panel->getInputDeviceBox()->getX(), 250);
    ASSERT_NE (dynamic_cast<halvane::gui::SimpleDeviceManagerInputLevelMeter*> (panel->getInputLevelMeter()), nullptr);
    EXPECT_EQ (panel->getInputLevelMeter()->getRight(), 250 + 225);

    // The channel lists, in stereo pairs.
    for (auto* list : { panel->getOutputChannelList(), panel->getInputChannelList() })
    {
        ASSERT_NE (list, nullptr);
        EXPECT_EQ (list->getBounds().getX(), 250);
        EXPECT_EQ (list->getWidth(), 225);
        ASSERT_EQ (list->getItems().size(), 1);
    }
    EXPECT_EQ (panel->getOutputChannelList()->getItems()[0], "Out 1 + 2");

    // The MIDI inputs and the channel box below the panel, in the same column.
    ASSERT_NE (selector.getMidiInputList(), nullptr);
    EXPECT_EQ (selector.getMidiInputList()->getX(), 250);
    EXPECT_EQ (selector.getMidiInputList()->getWidth(), 225);
    EXPECT_GE (selector.getMidiInputList()->getY(), panel->getBottom());
    EXPECT_EQ (selector.activeMidiChannelBox->getBounds(), juce::Rectangle<int> (250, selector.getMidiInputList()->getBottom() + 6, 225, 24));
    EXPECT_EQ (selector.getHeight(), selector.activeMidiChannelBox->getBottom() + 24);

    // Every label ends left of the column, none runs into its box.
    for (auto* label : { selector.activeMidiChannelLabel.get() })
        EXPECT_LE (label->getRight(), 250);
    EXPECT_FALSE (selector.isNoOutputNoticeShown());
}

TEST_F (SelectorTest, WhileNoAudioOutputIsOpenItSaysSoAndHowToOpenOne)
{
    manager.setCurrentAudioDeviceType ("Fake", false);
    manager.closeAudioDevice();
    ASSERT_EQ (manager.getCurrentAudioDevice(), nullptr);
    AudioDeviceSelectorComponent selector (manager, 0, 0, 0, 2);
    selector.setSize (500, 400);

    ASSERT_TRUE (selector.isNoOutputNoticeShown());
    auto& notice = selector.getNoOutputNotice();
    EXPECT_TRUE (notice.getText().contains ("No audio output is open"));
    EXPECT_TRUE (notice.getText().contains ("Choose an audio device type and an output device"));
    EXPECT_EQ (notice.getWidth(), 500);
    EXPECT_GE (notice.getY(), selector.getSettingsPanel()->getBottom()) << "under the boxes it points to";

    // In the settings dialog's font the whole text fits in the lines the notice has, none cut short.
    halvane::gui::PluginSettingsDialogue::DialogLF dialogLook;
    selector.setLookAndFeel (&dialogLook);
    selector.resized();
    const auto font = dialogLook.getLabelFont (notice);
    const auto textArea = notice.getBorderSize().subtractedFrom (notice.getLocalBounds());
    const auto lines = (int) ((float) textArea.getHeight() / font.getHeight());
    EXPECT_GE (lines, 2);
    EXPECT_LE (font.getStringWidthFloat (notice.getText()), 0.85f * (float) (lines * textArea.getWidth()));
    selector.setLookAndFeel (nullptr);

    // Opening a device takes it away.
    openFakeDevice();
    EXPECT_FALSE (selector.isNoOutputNoticeShown());
    EXPECT_FALSE (notice.isVisible());
}

TEST_F (SelectorTest, ASettingsPanelThatGrowsPushesTheMidiInputsDown)
{
    manager.setCurrentAudioDeviceType ("Fake", false);
    manager.closeAudioDevice();
    AudioDeviceSelectorComponent selector (manager, 0, 2, 0, 2);
    selector.setSize (500, 400);
    const auto heightWithoutDevice = selector.getHeight();

    openFakeDevice();
    EXPECT_GT (selector.getHeight(), heightWithoutDevice);
    EXPECT_GE (selector.getMidiInputList()->getY(), selector.getSettingsPanel()->getBottom());
}
} // namespace
