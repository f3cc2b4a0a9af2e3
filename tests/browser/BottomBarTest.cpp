/*
 * Checks the browser's bottom bar without a window: pixel positions, which controls each layout
 * shows, and how its audition controls stay in step with the player and the stored view state.
 * Each test builds its own bar around the fixture's audition processor, then drives it by calling
 * handlers directly instead of sending real mouse input. Results are read straight after each call
 * with no message loop pumped, so the behaviour tested here has to be synchronous.
 */
#include "BrowserFixture.h"

#include "HV_Shared_Lib/browser/BottomBar.h"
#include "HV_Shared_Lib/ptb/AuditionProcessor.h"

using halvane::ptb::BottomBar;

namespace
{
// Bars are locals of the test bodies and get a raw pointer to the audition member, which outlives
// them because the fixture is destroyed after the body ends.
class BottomBarTest : public ::testing::Test
{
public:
    // Must stay the first member: members are built in declaration order and destroyed in reverse,
    // so JUCE's message manager exists for the whole life of those below.
    juce::ScopedJuceInitialiser_GUI gui;
    halvane::ptb::AuditionProcessor audition;
    std::shared_ptr<juce::ValueTree> viewState =
        std::make_shared<juce::ValueTree> (halvane::ptb::GUIProperties::createDefaults());

    // Only x and width vary, because in an 80 pixel high bar every control is 40 high and centred:
    // (80 - 40) / 2 = 20.
    static juce::Rectangle<int> bar (int x, int width) { return {x, 20, width, 40}; }

    // Builds a hover event: no clicks, no drag, and the modifier keys taken from the argument, not
    // from the real keyboard.
    static juce::MouseEvent mouseEventOn (juce::Component& component, juce::ModifierKeys modifiers)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, modifiers, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &component, &component, now, {5.0f, 5.0f}, now, 0, false);
    }
};
} // namespace

TEST_F (BottomBarTest, ButtonsAtTwelveHundredByEighty)
{
    BottomBar bottomBar (&audition, juce::AudioProcessor::wrapperType_Standalone);
    bottomBar.setBounds (0, 0, 1200, 80);

    EXPECT_EQ (bottomBar.initPatchButton.getBounds(), bar (15, 90));
    EXPECT_EQ (bottomBar.prevButton.getBounds(), bar (120, 45));
    EXPECT_EQ (bottomBar.nextButton.getBounds(), bar (165, 45));
    EXPECT_EQ (bottomBar.closeButton.getBounds(), bar (561, 90));
    EXPECT_EQ (bottomBar.progChangeButton.getBounds(), bar (1095, 90));
    EXPECT_EQ (bottomBar.randomButton.getBounds(), bar (975, 90));
    EXPECT_EQ (bottomBar.auditionComponent.getBounds(), bar (810, 135));
    // These pairs share one place because no layout shows both partners at once.
    EXPECT_EQ (bottomBar.saveButton.getBounds(), bottomBar.progChangeButton.getBounds());
    EXPECT_EQ (bottomBar.clearBoxesButton.getBounds(), bottomBar.randomButton.getBounds());
    EXPECT_EQ (bottomBar.messageLabel.getBounds(), bottomBar.initPatchButton.getBounds());

    // Inside the audition control (135 x 40): caption half, note button 1.75 x its height, the toggle
    // a square left of it, a quarter of the height apart (here clipped to the room left).
    const auto& audition = bottomBar.auditionComponent;
    // Height 28 gives width 28 x 1.75 = 49, so the button starts at 135 - 49 = 86. The gap is 28 /
    // 4 = 7, so the toggle ends at 79; a full square would start at 51, but the caption takes the
    // left 67 pixels, leaving 12.
    EXPECT_EQ (audition.noteButton.getBounds(), juce::Rectangle<int> (86, 6, 49, 28));
    EXPECT_EQ (audition.auditionToggle.getBounds(), juce::Rectangle<int> (67, 6, 12, 28));
}

TEST_F (BottomBarTest, ThreeLayoutsShowTheirButtons)
{
    BottomBar bottomBar (&audition, juce::AudioProcessor::wrapperType_VST);
    const auto visible = [&bottomBar]
    {
        juce::StringArray names;

        // The order here sets the order of the expected texts below; "audition" is added last.
        for (auto* button : std::initializer_list<juce::Button*>{
                 &bottomBar.prevButton, &bottomBar.nextButton, &bottomBar.initPatchButton, &bottomBar.randomButton,
                 &bottomBar.progChangeButton, &bottomBar.closeButton, &bottomBar.saveButton, &bottomBar.clearBoxesButton})
            if (button->isVisible() && button->getParentComponent() == &bottomBar)
                names.add (button->getButtonText());

        if (bottomBar.auditionComponent.isVisible())
            names.add ("audition");

        return names;
    };

    bottomBar.showLibraryButtons();
    EXPECT_EQ (visible(), juce::StringArray ({"Prev", "Next", "Init Patch", "Random", "Prog Change", "Close", "audition"}));
    bottomBar.showSaveMenuButtons();
    EXPECT_EQ (visible(), juce::StringArray ({"Prev", "Next", "Init Patch", "Close", "Save", "Clear Boxes"}));
    bottomBar.showMessageLabel();
    EXPECT_EQ (visible(), juce::StringArray ({"Close"}));
    EXPECT_TRUE (bottomBar.messageLabel.isVisible());
}

TEST_F (BottomBarTest, AVst3PluginHasNoProgChangeButton)
{
    BottomBar bottomBar (&audition, juce::AudioProcessor::wrapperType_VST3);
    bottomBar.setBounds (0, 0, 1200, 80);

    for (auto show : {&BottomBar::showLibraryButtons, &BottomBar::showSaveMenuButtons, &BottomBar::showMessageLabel})
    {
        (bottomBar.*show)();
        EXPECT_FALSE (bottomBar.progChangeButton.isShowing());
    }

    EXPECT_EQ (bottomBar.progChangeButton.getParentComponent(), nullptr);
    EXPECT_FALSE (bottomBar.hasProgChangeButton());
    EXPECT_EQ (bottomBar.saveButton.getBounds(), bar (1095, 90)) << "Save still takes the place";
}

TEST_F (BottomBarTest, AuditionToggleViewStateAndPlayerStayEqual)
{
    viewState->setProperty (halvane::ptb::GUIProperties::auditionModeActive, true, nullptr);
    BottomBar bottomBar (&audition);
    auto& toggle = bottomBar.auditionComponent.auditionToggle;

    bottomBar.setPerInstanceState (viewState);
    EXPECT_TRUE (toggle.getToggleState()) << "a stored mode shows without a click";
    EXPECT_TRUE (audition.isActive());

    // Changes the state silently, so that the explicit onClick() below is the one run of the click
    // handler.
    toggle.setToggleState (false, juce::dontSendNotification);
    toggle.onClick();
    EXPECT_FALSE ((bool)(*viewState)[halvane::ptb::GUIProperties::auditionModeActive]);
    EXPECT_FALSE (audition.isActive());

    // The opposite direction: a write to the shared tree from outside must reach both the toggle
    // and the player.
    viewState->setProperty (halvane::ptb::GUIProperties::auditionModeActive, true, nullptr);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_TRUE (audition.isActive());
}

TEST_F (BottomBarTest, TheNotePopupSetsTheAuditionNote)
{
    audition.setNote (40);
    BottomBar bottomBar (&audition);
    auto& note = bottomBar.auditionComponent.noteButton;
    EXPECT_EQ ((int)note.getValue(), 40) << "the button starts at the player's note";
    // Item ids are the note plus one, since JUCE reports 0 for a dismissed menu and note 0 needs
    // an id of its own.
    EXPECT_EQ (note.popup.selectedItemId, 41);

    // Eleven octaves, the last one with eight notes.
    juce::StringArray octaves;
    // 128 notes make ten full octaves and 128 - 120 = 8 left over. Octave -1 starts at note 0, so
    // C of octave 4 is 5 x 12 = 60, with id 61.
    int octave4C = 0, lastOctaveNotes = 0;

    for (juce::PopupMenu::MenuItemIterator it (note.popup.menu); it.next();)
    {
        octaves.add (it.getItem().text);

        for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
        {
            if (it.getItem().text == "Octave 4" && sub.getItem().text == "C")
                octave4C = sub.getItem().itemID;

            if (it.getItem().text == "Octave 9")
                ++lastOctaveNotes;
        }
    }

    EXPECT_EQ (octaves.size(), 11);
    EXPECT_EQ (octaves[0], "Octave -1");
    EXPECT_EQ (lastOctaveNotes, 8);
    // Stops the test here if the item was not found, as the id would stay 0 and act as a dismissal
    // below.
    ASSERT_EQ (octave4C, 61);

    note.onPopupResult (octave4C);
    EXPECT_EQ ((int)note.getValue(), 60);
    EXPECT_EQ (note.getTextFromValue (note.getValue()), "C4");
    EXPECT_EQ (audition.getNote(), 60);

    note.onPopupResult (0);
    EXPECT_EQ (audition.getNote(), 60) << "a dismissed popup changes nothing";

    // Sent synchronously so that the player has the value by the next line; 200 is beyond the last
    // note and ends as 127.
    note.setValue (200.0, juce::sendNotificationSync);
    EXPECT_EQ (audition.getNote(), 127);
}

TEST_F (BottomBarTest, CtrlOverSaveOffersQuickSave)
{
    BottomBar bottomBar (&audition);
    auto& save = bottomBar.saveButton;

    save.mouseMove (mouseEventOn (save, juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (save.getButtonText(), "Quick Save");
    EXPECT_TRUE (save.isQuickSave);

    // Ctrl is still held in this event, so leaving the button is enough to end quick save.
    save.mouseExit (mouseEventOn (save, juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (save.getButtonText(), "Save");
    EXPECT_FALSE (save.isQuickSave);
}

TEST_F (BottomBarTest, AZeroWidthBarLaysOutWithoutFailing)
{
    BottomBar bottomBar (&audition);
    bottomBar.setBounds (0, 0, 0, 80);

    // Covers the bar's direct children, hidden ones included.
    for (auto* child : bottomBar.getChildren())
        EXPECT_EQ (child->getWidth(), 0);
}
