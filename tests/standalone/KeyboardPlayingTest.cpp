// The on-screen keyboard played with a real mouse event in a real window, while the processor renders:
// a held key sounds, its release rings out. The computer keyboard plays it too, through the X server
// (XTEST), whatever was clicked last. Runs on the suite's private virtual display.

#include <iostream>

#include "components/EditableLabel.h"

#include "EditorWindowFixture.h"

namespace
{
using osmira::components::Keyboard;
using osmira::testing::EditorWindowTest;

// Hands mouse events straight to the window's peer, so the framework's own hit testing and
// dispatch run as for a real click, but without XTEST. The window, the editor, the processor and
// render() come from the fixture, and a test must call openWindow() before sendMouse().
class KeyboardWindowTest : public EditorWindowTest
{
protected:
    /** A mouse event as the window system delivers it, at a point of the keyboard. */
    void sendMouse (Keyboard& keyboard, juce::Point<float> point, bool buttonDown)
    {
        // The peer exists only while the window is on the desktop. A failed ASSERT returns from
        // this helper alone; the calling test goes on with the failure recorded.
        auto* peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
        // Two steps, keyboard to screen and screen to peer, because handleMouseEvent expects
        // coordinates relative to the native window and not to the component.
        const auto inPeer = peer->globalToLocal (keyboard.localPointToGlobal (point));
        // The call has no flag for press or release: the framework derives them from the change of
        // the button state between two events. A press therefore needs an earlier event with the
        // button up.
        const auto modifiers = buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, modifiers,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }
};

TEST_F (KeyboardWindowTest, AMousePressOnAKeySoundsAndItsReleaseRingsOut)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "the suite runs on a display";
    openWindow();
    auto* keyboard = &editor->getPanel().getMainPanel().keyboard;
    ASSERT_TRUE (keyboard->isShowing());

    // a white key's front that nothing else in the window covers
    int note = -1;
    juce::Point<float> point;
    for (const auto candidate : {60, 64, 72, 48, 79, 55})
    {
        // All candidates are white keys (C, E and G). A point 40 pixels above the lower edge lies
        // on the wide front of the key, below the black keys.
        const auto r = keyboard->getRectangleForKey (candidate);
        const auto p = juce::Point<float> (r.getCentreX(), r.getBottom() - 40.0f);
        // getComponentAt returns the topmost component under the point, so a panel lying over the
        // keyboard rules the candidate out. A child of the keyboard still counts as the keyboard.
        auto* hit = window->getComponentAt (window->getLocalPoint (keyboard, p.toInt()));
        if (hit == keyboard || (hit != nullptr && keyboard->isParentOf (hit)))
        {
            note = candidate;
            point = p;
            break;
        }
    }
    ASSERT_GE (note, 0) << "some key is uncovered";

    const auto before = render (0.1);
    EXPECT_LT (rms (before, 0, before.size()), 1.0e-4) << "silent before the press";

    // The first event only brings the pointer onto the key with the button up. The second differs
    // from it by the button alone and so counts as a press there.
    sendMouse (*keyboard, point, false);
    sendMouse (*keyboard, point, true);
    // Read without pumping or rendering first: the event is handled inside sendMouse(), so the
    // note must be on as soon as it returns.
    EXPECT_TRUE (processor->getKeyboardState().isNoteOn (1, note));
    const auto held = render (0.5);
    // Only the second half, 0.25 s to 0.5 s, is measured, which keeps the onset of the note out of
    // the level.
    const auto heldLevel = rms (held, held.size() / 2, held.size());
    EXPECT_GT (heldLevel, 0.01) << "a held key sounds (" << heldLevel << ")";

    sendMouse (*keyboard, point, false);
    EXPECT_FALSE (processor->getKeyboardState().isNoteOn (1, note));
    const auto tail = render (2.0);
    const auto window100ms = (size_t)(0.1 * sampleRate);
    std::vector<double> levels;
    // Cuts the 2 s tail into whole windows of 100 ms, about 20 levels; a shorter remainder is
    // dropped.
    for (size_t from = 0; from + window100ms <= tail.size(); from += window100ms)
        levels.push_back (rms (tail, from, from + window100ms));
    // The first 100 ms must keep more than a fifth of the held level: with 0.05 held, more than
    // 0.01. A note cut off at the release would fail here.
    EXPECT_GT (levels.front(), 0.2 * heldLevel) << "the release rings on (" << levels.front() << ")";
    // Compares windows 1 to 5, that is 0.1 s to 0.6 s after the release, each with the one before.
    // The 10 % allowance lets the level waver a little without counting as a rise.
    for (size_t i = 1; i < 6; ++i)
        EXPECT_LE (levels[i], 1.1 * levels[i - 1]) << "and decays, window " << i;
    // The last window must lie 40 dB below the first, a factor of 100.
    EXPECT_LT (levels.back(), 0.01 * levels.front()) << "to silence (" << levels.back() << ")";
    // ASSERT and not EXPECT, so that one bad sample ends the check instead of reporting every
    // later one as well.
    for (const auto x : tail)
        ASSERT_TRUE (std::isfinite (x));
}
} // namespace

namespace
{
/** The editor in a real window, played from the X server's keyboard and mouse. */
class ComputerKeyboardTest : public EditorWindowTest
{
protected:
    // With octaves of 12 notes counted from 0, the C of octave 4 is 4 * 12 = 48.
    static constexpr int noteOfKeyA = 48; // "a" plays the C of the base octave, 4

    /** Renders until the output has been silent for 0.1 s (at most 4 s), handling the window's
        events in between. */
    void renderUntilSilent()
    {
        for (int i = 0; i < 40; ++i)
        {
            // Each block is judged as a whole, so a single quiet moment inside a loud block does
            // not end the wait.
            const auto block = render (0.1);
            if (rms (block, 0, block.size()) < 1.0e-4)
                return;
            pump (5);
            input.nudge();
        }
        // Reached after 40 blocks without a silent one. FAIL() leaves only this function, so a
        // caller goes on with the failure recorded.
        FAIL() << "the sound does not end";
    }

    /** Holds key "a" for 0.4 s and returns the level of the note it plays (0 when none starts). The
        window's events are handled all along, as a running program does. */
    double levelOfKeyA()
    {
        // The ring of an earlier note must be over, or it would add to the level and could hide
        // that key "a" stays silent.
        renderUntilSilent();
        // When the key cannot be sent the result is -1, which fails every "greater than 0.01"
        // check of the callers, just as 0 does.
        if (! input.key (XK_a, true))
            return -1.0;
        // The outcome is kept in a flag and not acted on here, so that the key is released below
        // even when no note started.
        const auto started = pumpUntil ([this] { return processor->getKeyboardState().isNoteOn (1, noteOfKeyA); }, 1000);
        std::vector<float> held;
        // 16 parts of 0.025 s make the 0.4 s. Short parts let the window's events be handled
        // between them while the key is down.
        for (int i = 0; i < 16; ++i)
        {
            const auto part = render (0.025);
            held.insert (held.end(), part.begin(), part.end());
            pump (5);
        }
        // Sent in either case: the X server would otherwise keep the key down for everything that
        // follows.
        input.key (XK_a, false);
        // EXPECT, because the ASSERT macros return without a value and cannot stand in a function
        // that returns a double.
        EXPECT_TRUE (pumpUntil ([this] { return ! processor->getKeyboardState().isNoteOn (1, noteOfKeyA); }, 1000))
            << "the key's release ends the note";
        // The level comes from the second half, 0.2 s to 0.4 s, past the onset.
        return started ? rms (held, held.size() / 2, held.size()) : 0.0;
    }

    /** The editor has the keyboard again and key "a" sounds, `after` something ended. */
    void expectTheKeysPlayAgain (const juce::String& after)
    {
        // The argument false asks for the editor itself: focus left on one of its children, such
        // as a text field, does not count.
        EXPECT_TRUE (pumpUntil ([this] { return editor->hasKeyboardFocus (false); })) << "the editor has the keyboard " << after;
        const auto level = levelOfKeyA();
        EXPECT_GT (level, 0.01) << "the keys play " << after;
        std::cout << "RMS of the note of key a " << after << ": " << level << "\n";
    }

    /** Closes what stands open with Escape, or else with a click on `button`. */
    void closeWith (const juce::String& how, juce::Component& button)
    {
        // Any other text means the button, so callers can pass the words they also print in their
        // messages.
        if (how == "Escape")
            tap (XK_Escape);
        else
            clickOn (button);
    }

    /** Presses and releases one key. */
    void tap (KeySym key)
    {
        input.key (key, true);
        // Gives the window time to handle the press while the key is still down, before the
        // release is sent.
        pump (20);
        input.key (key, false);
    }

    /** Opens the patch browser when it is closed, clicks into its search field and types "a" there. */
    void typeIntoTheSearchField()
    {
        auto& panel = (*editor).getPanel();
        auto& browser = panel.getPatchBrowser();
        // The button toggles the browser, so a click while it is open would close it.
        if (! browser.isVisible())
            clickOn (panel.getFrame().header.browseButton);
        ASSERT_TRUE (pumpUntil ([&] { return browser.isVisible(); }));

        auto& searchBar = browser.library.patchHeader.searchBar;
        // Without this the "a" of an earlier round would still be there and the text would become
        // "aa".
        searchBar.clear();
        clickOn (searchBar);
        ASSERT_TRUE (pumpUntil ([&] { return searchBar.hasKeyboardFocus (true); }));
        renderUntilSilent();
        tap (XK_a);
        ASSERT_TRUE (pumpUntil ([&] { return searchBar.getText() == "a"; })) << "the key went into the field";
        EXPECT_FALSE (processor->getKeyboardState().isNoteOn (1, noteOfKeyA)) << "and played nothing";
    }
};

// Checks the focus by its effect: after each click the key must still sound. levelOfKeyA() starts
// from silence each time, so no step can pass on the sound of the one before.
TEST_F (ComputerKeyboardTest, KeyAPlaysAtStartAndAfterClicksOnAKnobAButtonAndAKey)
{
    if (! canDriveTheDisplay())
        GTEST_SKIP() << "needs a display with the XTEST extension";

    openWindow();
    window->toFront (true);
    auto& panel = (*editor).getPanel();
    auto& main = panel.getMainPanel();
    // the pointer rests on the panel's product mark, where nothing takes a click
    moveInSteps (main.localPointToGlobal (juce::Point<int> (200, 640)));
    // With true, focus on a child of the editor counts too.
    ASSERT_TRUE (pumpUntil ([this] { return (*editor).hasKeyboardFocus (true); })) << "the editor takes the keyboard when its window opens";

    const auto atStart = levelOfKeyA();
    EXPECT_GT (atStart, 0.01) << "right after opening";

    clickOn (main.masterVolume);
    const auto afterKnob = levelOfKeyA();
    EXPECT_GT (afterKnob, 0.01) << "after a click on a knob";

    clickOn (main.layers.selectB);
    // Layer B is number 2. Waiting for it shows that the click did its work, so the level below
    // really follows a handled click.
    ASSERT_TRUE (pumpUntil ([this] { return processor->getParameters().getActiveLayerManager().getActiveLayer() == 2; }))
        << "the click reached the layer switch";
    const auto afterButton = levelOfKeyA();
    EXPECT_GT (afterButton, 0.01) << "after a click on a button";

    const auto keyRectangle = main.keyboard.getRectangleForKey (72);
    const juce::Point<int> onKey ((int) keyRectangle.getCentreX(), (int) keyRectangle.getBottom() - 40);
    // Makes sure the point belongs to note 72 before clicking. That note differs from the 48 of
    // key "a", so the two cannot be confused in the keyboard state.
    ASSERT_EQ (main.keyboard.getNoteAt (onKey), 72);
    clickOn (main.keyboard, onKey);
    // The silence awaited inside also shows that the clicked note ended: a stuck 72 would keep
    // sounding and fail there.
    const auto afterKey = levelOfKeyA();
    EXPECT_GT (afterKey, 0.01) << "after a click on an on-screen key";

    std::cout << "RMS of the note of key a: at start " << atStart << ", after a knob " << afterKnob << ", after a button "
              << afterButton << ", after a key " << afterKey << "\n";
}

// One key, two meanings: while the search field has the focus "a" is text, and after a click
// outside it is a note again. The text is read at both stages to see where the key went.
TEST_F (ComputerKeyboardTest, KeysTypeIntoATextFieldUntilAClickElsewhereEndsTheTyping)
{
    if (! canDriveTheDisplay())
        GTEST_SKIP() << "needs a display with the XTEST extension";

    openWindow();
    window->toFront (true);
    auto& panel = (*editor).getPanel();
    auto& header = panel.getFrame().header;
    clickOn (header.browseButton);
    ASSERT_TRUE (pumpUntil ([&] { return panel.getPatchBrowser().isVisible(); }));

    auto& searchBar = panel.getPatchBrowser().library.patchHeader.searchBar;
    clickOn (searchBar);
    ASSERT_TRUE (pumpUntil ([&] { return searchBar.hasKeyboardFocus (true); }));
    renderUntilSilent();
    // Held down during the check below, because a release would end a wrongly started note before
    // anyone looked.
    input.key (XK_a, true);
    pump (100);
    EXPECT_FALSE (processor->getKeyboardState().isNoteOn (1, noteOfKeyA)) << "a key typed into a text field plays nothing";
    input.key (XK_a, false);
    pump (50);
    EXPECT_EQ (searchBar.getText(), "a");

    // the footer's tuning knob lies outside the browser: a click on it ends the typing
    clickOn (panel.getFrame().footer.tuningSlider);
    ASSERT_TRUE (pumpUntil ([&] { return ! searchBar.hasKeyboardFocus (true); }));
    EXPECT_GT (levelOfKeyA(), 0.01) << "the keys play again";
    // Still one "a": the key pressed by levelOfKeyA() played and did not reach the field as well.
    EXPECT_EQ (searchBar.getText(), "a");
}
} // namespace

namespace
{
// Covers the ways focus can leave the browser: the field ends its editing, or the browser closes
// while the field or a list holds the keyboard. Each must hand the focus back to the editor
// itself.
TEST_F (ComputerKeyboardTest, KeysPlayAgainOnceTheSearchFieldEndsItsEditingOrTheBrowserCloses)
{
    if (! canDriveTheDisplay())
        GTEST_SKIP() << "needs a display with the XTEST extension";

    openWindow();
    window->toFront (true);
    auto& panel = (*editor).getPanel();
    auto& searchBar = panel.getPatchBrowser().library.patchHeader.searchBar;

    // Only the first pair spells out its type; the second pair of braces takes it from there.
    for (const auto& [name, key] : { std::pair<const char*, KeySym> { "Return", XK_Return }, { "Escape", XK_Escape } })
    {
        SCOPED_TRACE (name);
        typeIntoTheSearchField();
        tap (key);
        ASSERT_TRUE (pumpUntil ([&] { return ! searchBar.hasKeyboardFocus (true); })) << name << " ends the editing";
        expectTheKeysPlayAgain (juce::String ("after ") + name + " in the search field");
        // Read after key "a" has played, so it also shows that the second press added nothing to
        // the field.
        EXPECT_EQ (searchBar.getText(), "a") << "the text stays";
    }

    // closing the browser while its search field is edited
    typeIntoTheSearchField();
    // The browser is open here, so the same button closes it.
    clickOn (panel.getFrame().header.browseButton);
    ASSERT_TRUE (pumpUntil ([&] { return ! panel.getPatchBrowser().isVisible(); }));
    expectTheKeysPlayAgain ("once the browser closed");

    // closing the browser while one of its lists has the keyboard
    auto& list = panel.getPatchBrowser().library.collectionList;
    clickOn (panel.getFrame().header.browseButton);
    ASSERT_TRUE (pumpUntil ([&] { return panel.getPatchBrowser().isVisible(); }));
    // Half a row height below the top edge aims at the middle of the first row.
    clickOn (list, juce::Point<int> (list.getWidth() / 2, list.getRowHeight() / 2));
    ASSERT_TRUE (pumpUntil ([&] { return list.hasKeyboardFocus (true); })) << "a click on a row gives the list the keyboard";
    clickOn (panel.getFrame().header.browseButton);
    ASSERT_TRUE (pumpUntil ([&] { return ! panel.getPatchBrowser().isVisible(); }));
    expectTheKeysPlayAgain ("once the browser closed while a list had the keyboard");
}

// The editor of a value field exists only while the value is edited, so focus must return to the
// plug-in's editor when that text editor goes away.
TEST_F (ComputerKeyboardTest, KeysPlayAgainOnceAValueFieldEndsItsEditing)
{
    if (! canDriveTheDisplay())
        GTEST_SKIP() << "needs a display with the XTEST extension";

    openWindow();
    window->toFront (true);
    auto& field = (*editor).getPanel().getExtensionPanel().xmodPanel.xlfoPanel.sampleAndHold.getControl();
    juce::Label* label = nullptr;
    // The label is not reached by name, so the children are searched by type; should there be
    // several labels, the last one is taken.
    for (auto* child : field.getChildren())
        if (auto* childLabel = dynamic_cast<juce::Label*> (child))
            label = childLabel;
    ASSERT_NE (label, nullptr) << "the value field shows its value in a label";

    for (const auto& [name, key] : { std::pair<const char*, KeySym> { "Return", XK_Return }, { "Escape", XK_Escape } })
    {
        SCOPED_TRACE (name);
        // a slow, still click opens the field's editor
        moveInSteps (uncoveredPoint (*label));
        pump (60);
        input.leftButton (true);
        // Held for twice the minimum press time, so that timing jitter cannot make the click too
        // short to open the editor.
        pump (2 * (int) osmira::components::EditableLabel::minimumPressMs);
        input.leftButton (false);
        // getCurrentTextEditor() is null until the editing starts, so it is tested before its
        // focus is asked for.
        ASSERT_TRUE (pumpUntil ([&] { return label->getCurrentTextEditor() != nullptr && label->getCurrentTextEditor()->hasKeyboardFocus (false); }))
            << "the field is edited";

        tap (key);
        ASSERT_TRUE (pumpUntil ([&] { return ! label->isBeingEdited(); })) << name << " ends the editing";
        expectTheKeysPlayAgain (juce::String ("after ") + name + " in a value field");
    }
}

// Each round raises a new alert, waits until it holds the keyboard and closes it another way. Once
// closed, the alert is judged by the manager's count and its pointer is not used again.
TEST_F (ComputerKeyboardTest, KeysPlayAgainOnceAnAlertCloses)
{
    if (! canDriveTheDisplay())
        GTEST_SKIP() << "needs a display with the XTEST extension";

    openWindow();
    window->toFront (true);
    auto& alerts = (*editor).getPanel().getAlertManager();

    for (const auto* closing : { "its button", "Escape" })
    {
        SCOPED_TRACE (closing);
        auto* alert = alerts.showAlertWithButtons ("WARNING", "Something to read.", nullptr, { "OK" });
        ASSERT_TRUE (pumpUntil ([&] { return alert->hasKeyboardFocus (true); })) << "the alert takes the keyboard";

        // The alert was given one button, so index 0 is "OK".
        closeWith (closing, *alert->getButton (0));
        ASSERT_TRUE (pumpUntil ([&] { return alerts.getNumAlerts() == 0; })) << closing << " closes the alert";
        expectTheKeysPlayAgain (juce::String ("once ") + closing + " closed an alert");
    }
}

// The dialog has a native window of its own, so the focus must come back across windows and not
// just between components. It is closed by Escape in one round and by the button that opened it in
// the other.
TEST_F (ComputerKeyboardTest, KeysPlayAgainOnceTheSettingsDialogCloses)
{
    if (! canDriveTheDisplay())
        GTEST_SKIP() << "needs a display with the XTEST extension";

    openWindow();
    window->toFront (true);
    auto& frame = (*editor).getPanel().getFrame();
    ASSERT_TRUE (pumpUntil ([this] { return editor->hasKeyboardFocus (true); }));

    for (const auto* closing : { "Escape", "the Settings button" })
    {
        SCOPED_TRACE (closing);
        clickOn (frame.header.settingsButton);
        ASSERT_TRUE (pumpUntil ([&]
                                {
                                    // Looked up on each pass, as the pointer may be null until the
                                    // click is handled. The dialog must be showing, its native
                                    // window focused and the focus inside it; an Escape sent
                                    // earlier could go to the editor's window.
                                    auto* dialog = frame.getSettingsDialogWindow();
                                    return dialog != nullptr && dialog->isShowing() && dialog->getPeer() != nullptr
                                           && dialog->getPeer()->isFocused() && dialog->hasKeyboardFocus (true);
                                }))
            << "the dialog opens with the keyboard";

        closeWith (closing, frame.header.settingsButton);
        ASSERT_TRUE (pumpUntil ([&] { return ! frame.getSettingsDialogWindow()->isVisible(); })) << closing << " closes the dialog";
        expectTheKeysPlayAgain (juce::String ("once ") + closing + " closed the settings dialog");
    }
}
} // namespace
