/*
 * Drives the keyboard-side section of the front panel from outside and reads back what its widgets
 * show. The tests open the main panel first, then write a setting, a parameter or a learn-mode
 * flag, or click a button, and check tabs, LEDs, opacity, text and overlays. Opacity has three
 * inputs that meet on the same controls: whether the section is on, whether a control is disabled
 * by itself, and whether MIDI learn mode is active.
 */
#include "FrontPanelFixture.h"
#include "processor/InstanceSettings.h"

namespace osmira::testing
{
namespace
{
class KeyboardSide : public FrontPanelFixture
{
public:
    // Reads through the fixture's panel pointer, so openMainPanel() has to run first. The enable
    // switch, title and background are left out because they stay opaque while the section is off.
    std::vector<juce::Component*> arpControls()
    {
        auto& arp = panel->keyboardSide.arpPage;
        return {&arp.rate, &arp.octaveRange, &arp.gateLength, &arp.swing, &arp.mode, &arp.pattern, &arp.chance};
    }

    void expectArpAlpha (float alpha)
    {
        // JUCE keeps alpha in 8 bits, so 0.5 comes back up to 1/255 (about 0.004) off; the 0.01
        // tolerance covers that.
        for (auto* control : arpControls())
            EXPECT_NEAR (control->getAlpha(), alpha, 0.01f);
    }
};

TEST_F (KeyboardSide, TabsFollowTheStoredPage)
{
    auto& side = openMainPanel().keyboardSide;
    // Listed in tab order, since the stored page number doubles as the index into this list.
    const std::vector<juce::Component*> pages{&side.wheelPage, &side.arpPage, &side.chordPage};
    // Ending on page 2 makes the arpeggiator click below a real change of page.
    for (const auto page : {1, 2, 0, 2})
    {
        setSetting (InstanceSettings::keyboardSideTab, page);
        EXPECT_EQ (side.tabs.getCurrentTabIndex(), page);
        EXPECT_EQ (side.tabs.getCurrentContentComponent(), pages[(size_t)page]);
    }

    side.arpSelector.toggle.triggerClick();
    // triggerClick() only posts a message, so the click has no effect until the queue is pumped.
    test::pumpMessagesFor (10);
    EXPECT_EQ ((int)settings()[InstanceSettings::keyboardSideTab], 1);
    EXPECT_EQ (side.tabs.getCurrentTabIndex(), 1);
    EXPECT_EQ (panelPosition (side.arpPage.enable), juce::Point<int> (86, 815))
        << "a page shown later is laid out in panel space";
}

TEST_F (KeyboardSide, ArpAndChordLedsShowBothLayersWhateverTheEditedLayer)
{
    auto& side = openMainPanel().keyboardSide;
    // The layers get opposite values, so an LED that followed the edited layer would flip between
    // the two passes below.
    setPlainValue ("ArpEnable", 1, 1.0f);
    setPlainValue ("ArpEnable", 2, 0.0f);
    setPlainValue ("ChordsEnable", 1, 0.0f);
    setPlainValue ("ChordsEnable", 2, 1.0f);

    for (const auto layer : {1, 2})
    {
        selectLayer (layer);
        EXPECT_TRUE (side.arpSelector.ledA.isLit());
        EXPECT_FALSE (side.arpSelector.ledB.isLit());
        EXPECT_FALSE (side.chordSelector.ledA.isLit());
        EXPECT_TRUE (side.chordSelector.ledB.isLit());
    }
}

TEST_F (KeyboardSide, ArpOffDimsItsControlsAndLearnModeShowsThem)
{
    auto& side = openMainPanel().keyboardSide;
    setPlainValue ("ArpEnable", 1, 1.0f);
    expectArpAlpha (1.0f);

    setPlainValue ("ArpEnable", 1, 0.0f);
    expectArpAlpha (0.5f);
    EXPECT_NEAR (side.arpPage.enable.getAlpha(), 1.0f, 0.01f);
    EXPECT_NEAR (side.arpPage.title.getAlpha(), 1.0f, 0.01f);
    EXPECT_NEAR (side.arpPage.background.getAlpha(), 1.0f, 0.01f);

    auto& learn = processor->getMidiCCManager();
    learn.setLearnEnabled (true);
    expectArpAlpha (1.0f);
    // Switching the section on and off again runs the dimming once more under learn mode; it must
    // not bring 0.5 back.
    setPlainValue ("ArpEnable", 1, 1.0f);
    setPlainValue ("ArpEnable", 1, 0.0f);
    expectArpAlpha (1.0f); // learn mode keeps every control visible
    learn.setLearnEnabled (false);
    expectArpAlpha (0.5f);
}

TEST_F (KeyboardSide, ASectionSwitchedOnDuringLearnModeStaysFullyVisibleAfterIt)
{
    openMainPanel();
    setPlainValue ("ArpEnable", 1, 0.0f);
    expectArpAlpha (0.5f);
    auto& learn = processor->getMidiCCManager();
    learn.setLearnEnabled (true);
    setPlainValue ("ArpEnable", 1, 1.0f);
    // The controls stood at 0.5 when learn mode began. Ending it has to use the current ArpEnable
    // value, not the opacity from before.
    learn.setLearnEnabled (false);
    expectArpAlpha (1.0f);
}

TEST_F (KeyboardSide, ChordStrumIsDisabledWhileTheArpeggiatorRunsFirst)
{
    auto& chords = openMainPanel().keyboardSide.chordPage;
    setPlainValue ("ChordsEnable", 1, 1.0f);
    setPlainValue ("ChordsPosition", 1, 0.0f);
    setPlainValue ("ArpEnable", 1, 1.0f);
    EXPECT_FALSE (chords.strum.isEnabled());
    EXPECT_NEAR (chords.strum.getAlpha(), 0.5f, 0.01f);

    setPlainValue ("ChordsPosition", 1, 1.0f);
    EXPECT_TRUE (chords.strum.isEnabled());
    EXPECT_NEAR (chords.strum.getAlpha(), 1.0f, 0.01f);

    // The position is still 1 here, so the strum's half opacity now comes from the section being
    // off and not from the arpeggiator.
    setPlainValue ("ChordsEnable", 1, 0.0f);
    EXPECT_NEAR (chords.chordType.getAlpha(), 0.5f, 0.01f);
    EXPECT_NEAR (chords.strum.getAlpha(), 0.5f, 0.01f);
}

TEST_F (KeyboardSide, ADisabledStrumShowsFullyDuringLearnModeAndReturnsAtHalfOpacity)
{
    auto& chords = openMainPanel().keyboardSide.chordPage;
    setPlainValue ("ChordsEnable", 1, 1.0f);
    setPlainValue ("ChordsPosition", 1, 0.0f);
    setPlainValue ("ArpEnable", 1, 1.0f);
    // Without a disabled strum at the start, the opacity checks after learn mode would prove
    // nothing.
    ASSERT_FALSE (chords.strum.isEnabled());

    auto& learn = processor->getMidiCCManager();
    learn.setLearnEnabled (true);
    EXPECT_NEAR (chords.strum.getAlpha(), 1.0f, 0.01f);
    EXPECT_NEAR (chords.chordType.getAlpha(), 1.0f, 0.01f);
    learn.setLearnEnabled (false);
    EXPECT_NEAR (chords.strum.getAlpha(), 0.5f, 0.01f) << "still disabled: back at its own half opacity";
    EXPECT_NEAR (chords.chordType.getAlpha(), 1.0f, 0.01f) << "the section is on";
    EXPECT_FALSE (chords.strum.isEnabled());
}

TEST_F (KeyboardSide, TitlesCarryTheEditedLayersLetterAndColour)
{
    auto& side = openMainPanel().keyboardSide;
    EXPECT_EQ (side.arpPage.title.getText(), "ARPEGGIO A");
    EXPECT_EQ (side.chordPage.title.getText(), "CHORD A");
    EXPECT_EQ (side.arpPage.title.findColour (juce::Label::textColourId), juce::Colour (0xfff73a3a));

    selectLayer (2);
    EXPECT_EQ (side.arpPage.title.getText(), "ARPEGGIO B");
    EXPECT_EQ (side.chordPage.title.getText(), "CHORD B");
    EXPECT_EQ (side.arpPage.title.findColour (juce::Label::textColourId), juce::Colour (0xffff8a2d));
    EXPECT_EQ (side.chordPage.title.findColour (juce::Label::textColourId), juce::Colour (0xffff8a2d));
}

TEST_F (KeyboardSide, TheBendLockSwitchCoversBothDisplays)
{
    auto& side = openMainPanel().keyboardSide;
    side.bendRangeLock.triggerClick();
    test::pumpMessagesFor (10);
    EXPECT_EQ ((int)settings()[InstanceSettings::pitchBendLock], 1);
    EXPECT_TRUE (side.lowerLockOverlay.isVisible());
    EXPECT_TRUE (side.upperLockOverlay.isVisible());

    // Writing the setting directly shows that the overlays follow the stored value and not just
    // the click.
    setSetting (InstanceSettings::pitchBendLock, 0);
    EXPECT_FALSE (side.lowerLockOverlay.isVisible());
    EXPECT_FALSE (side.upperLockOverlay.isVisible());
}
} // namespace
} // namespace osmira::testing
