/*
 * Opens the standalone program's window against a throwaway settings store and checks its bounds,
 * buttons, title bar, stored position and hosted editor. The first fixture works in JUCE
 * coordinates alone: a test writes windowX and windowY, opens a window, then compares its bounds
 * with the primary display's user area. The second goes through the X server, so that a window
 * manager's frame counts too, and there bounds may be read only after the window has settled. In
 * both, settings must be written before the window opens and must outlive it, because closing
 * writes back to them.
 */
#include "HV_Shared_Lib/standalone/StandaloneFilterWindow.h"
#include "StandaloneTestSupport.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <iostream>

// last: the X headers define macros that clash with names in other headers
#include "EditorWindowFixture.h"

namespace
{
class StandaloneFilterWindowTest : public ::testing::Test
{
protected:
    // The caller owns the window, which keeps using the fixture's settings through a plain
    // pointer. Held in a local of the test body, it is gone before the fixture and its settings
    // are.
    std::unique_ptr<halvane::StandaloneFilterWindow> openWindow()
    {
        auto window = std::make_unique<halvane::StandaloneFilterWindow> ("Osmira", juce::Colours::darkgrey, &files.settings);
        window->setVisible (true);
        return window;
    }

    // Needs a primary display, since the pointer is dereferenced at once. The area is read anew on
    // each call, so it follows the screen the suite currently runs on.
    static juce::Rectangle<int> primaryUserArea()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    }

    // Walks the tree depth first and appends to the caller's array, hidden buttons included. The
    // parent itself is not tested, just what lies below it, and the children of a button are
    // searched as well.
    static void findButtons (juce::Component& parent, juce::Array<juce::Button*>& buttons)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child))
                buttons.add (button);

            findButtons (*child, buttons);
        }
    }

    osmira::testing::ScopedStandaloneSettings files;
};

TEST_F (StandaloneFilterWindowTest, FirstOpenIsCentredWithOnlyMinimiseAndCloseAndNoAlert)
{
    // Comes first because primaryUserArea() dereferences this pointer; without a display the test
    // ends here with a message.
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "the suite runs on a display";
    const auto window = openWindow();

    EXPECT_EQ (window->getName(), "Osmira");
    // One pixel of slack covers the halving of whole numbers. A window 801 wide centred in an area
    // 1366 wide starts at 282, so its centre is 282 + 400 = 682 against the area's 683.
    EXPECT_NEAR (window->getBounds().getCentreX(), primaryUserArea().getCentreX(), 1);
    EXPECT_NEAR (window->getBounds().getCentreY(), primaryUserArea().getCentreY(), 1);

    EXPECT_NE (window->getCloseButton(), nullptr);
    EXPECT_NE (window->getMinimiseButton(), nullptr);
    EXPECT_EQ (window->getMaximiseButton(), nullptr);
    EXPECT_EQ (window->getMenuBarComponent(), nullptr);

    // The only buttons shown outside the editor are the title bar's two.
    juce::Array<juce::Button*> buttons;
    // The search also goes into the hosted editor, whose buttons are sorted out again in the loop
    // below.
    findButtons (*window, buttons);
    auto* editor = window->getAudioProcessor()->getActiveEditor();
    ASSERT_NE (editor, nullptr);
    for (auto* button : buttons)
    {
        // Stricter than the next check: a button with this text fails the test even when it is
        // hidden or sits inside the editor.
        EXPECT_NE (button->getButtonText(), "Options");
        if (button->isShowing() && !editor->isParentOf (button))
            EXPECT_TRUE (button == window->getCloseButton() || button == window->getMinimiseButton()) << button->getButtonText();
    }

    // Two checks, because an alert window can stand on the desktop without being modal, and a
    // modal component need not be an alert.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        EXPECT_EQ (dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)), nullptr);
}

TEST_F (StandaloneFilterWindowTest, TheTitleBarIsDrawnByTheToolkitsLook)
{
    const auto window = openWindow();
    // Casting the address gives null on a mismatch, which the expectation reports; casting the
    // reference would throw instead.
    EXPECT_NE (dynamic_cast<halvane::gui::GlobalLookAndFeel*> (&window->getLookAndFeel()), nullptr);

    const auto titleBar = window->getTitleBarArea();
    // A title bar without height would give an empty picture, and the pixel reads below need real
    // rows.
    ASSERT_GT (titleBar.getHeight(), 0);
    // At scale 1.0 one picture pixel is one unit of the component, and the picture's origin is the
    // title bar's own top left corner.
    const auto picture = window->createComponentSnapshot (titleBar, false, 1.0f);
    // The title bar is filled with the toolkit's window colour; the title is drawn light on it.
    EXPECT_EQ (picture.getPixelAt (2, picture.getHeight() / 2), window->getWindowLookAndFeel().windowColour);
    // Counts bright pixels along the middle row, which the title's letters cross. More than two
    // are asked for, so that one or two stray bright pixels do not pass for a title.
    int lightPixels = 0;
    for (int x = 0; x < picture.getWidth(); ++x)
        lightPixels += picture.getPixelAt (x, picture.getHeight() / 2).getBrightness() > 0.7f ? 1 : 0;
    EXPECT_GT (lightPixels, 2) << "the title reads on the dark bar";
}

TEST_F (StandaloneFilterWindowTest, OpensAtTheStoredPositionPulledInsideTheUserArea)
{
    struct Case
    {
        int storedX, storedY;
        bool centred;
    };

    // The value -100 in either coordinate gives a centred window, even when the other coordinate
    // is usable. Other values outside the screen, such as -5000 or 99999, still count as a
    // position and are pulled in.
    for (const auto& c : {Case{100, 120, false}, Case{-5000, -5000, false}, Case{99999, 99999, false}, Case{-100, 300, true},
                          Case{300, -100, true}})
    {
        SCOPED_TRACE (juce::String (c.storedX) + ", " + juce::String (c.storedY));
        // Written before the window opens, because that is when the position is used. Both keys
        // are set in each round, since the window of the round before has stored its own position
        // on closing.
        files.settings.setValue ("windowX", c.storedX);
        files.settings.setValue ("windowY", c.storedY);

        const auto window = openWindow();
        const auto area = primaryUserArea();

        if (c.centred)
        {
            EXPECT_NEAR (window->getBounds().getCentreX(), area.getCentreX(), 1);
            EXPECT_NEAR (window->getBounds().getCentreY(), area.getCentreY(), 1);
        }
        else if (c.storedX == 100)
        {
            EXPECT_EQ (window->getPosition(), juce::Point<int> (100, 120));
        }
        else
        {
            // Asks just for containment, since the exact place depends on the window's size and on
            // the screen.
            EXPECT_TRUE (area.contains (window->getBounds())) << window->getBounds().toString() << " in " << area.toString();
        }
    }
}

TEST_F (StandaloneFilterWindowTest, GrowingWithTheEditorMovesTheWindowBackInsideTheUserArea)
{
    // an injected user area unlike the virtual screen's
    const juce::Rectangle<int> area (100, 50, 1700, 1000);
    // The override belongs to the class and not to one window, so it is set before the window
    // opens and stays in force until it is cleared at the end.
    halvane::StandaloneFilterWindow::setUserAreaOverride (area);
    // Chosen so that the window fits at first but not once the editor is 1500 wide: 306 + 1500 =
    // 1806, already 6 past the area's right edge at 100 + 1700 = 1800.
    files.settings.setValue ("windowX", 306);
    files.settings.setValue ("windowY", 207);
    const auto window = openWindow();
    auto* editor = window->getAudioProcessor()->getActiveEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_EQ (window->getPosition(), juce::Point<int> (306, 207));

    // the editor's corner enlarges it as far as its own limits allow, keeping its top left
    const auto aspect = editor->getConstrainer()->getFixedAspectRatio();
    // The flags stand for top, left, bottom and right: the last two are the edges being dragged.
    // The height is derived from the aspect ratio, so the constrainer has no reason to change the
    // width asked for.
    editor->getConstrainer()->setBoundsForComponent (editor, editor->getBounds().withSize (1500, (int) (1500 / aspect)), false, false,
                                                     true, true);
    EXPECT_EQ (editor->getWidth(), 1500);
    EXPECT_TRUE (area.contains (window->getBounds())) << window->getBounds().toString();
    // The area ends at 100 + 1700 = 1800 and 50 + 1000 = 1050. Touching both edges exactly shows
    // that the window was shifted no further than it had to be.
    EXPECT_EQ (window->getBounds().getBottomRight(), juce::Point<int> (1800, 1050)) << "moved the least";

    // the taller layout as well
    auto* processor = window->getAudioProcessor();
    auto userSettings = dynamic_cast<PluginProcessor&> (*processor).getUserSettings().getTree();
    // Set to false first so that the later true is a real change: a value tree tells its listeners
    // nothing when a property keeps its value.
    userSettings.setProperty ("extendedMode", false, nullptr);
    // Takes the window away from the corner it was pushed into, so the next change of layout
    // starts from a new place.
    window->setTopLeftPosition (400, 300);
    userSettings.setProperty ("extendedMode", true, nullptr);
    EXPECT_TRUE (area.contains (window->getBounds())) << window->getBounds().toString();

    // Later tests in the same process measure against the real display, so the injected area must
    // not outlast this one.
    halvane::StandaloneFilterWindow::setUserAreaOverride (std::nullopt);
}

TEST_F (StandaloneFilterWindowTest, ClosingStoresThePositionTheWindowHad)
{
    {
        // The inner scope ends the window's life before the settings are read, so the expectations
        // see what is stored once it has closed.
        const auto window = openWindow();
        window->setTopLeftPosition (210, 140);
    }

    EXPECT_EQ (files.settings.getIntValue ("windowX"), 210);
    EXPECT_EQ (files.settings.getIntValue ("windowY"), 140);
    EXPECT_TRUE (files.settings.containsKey ("audioSetup"));
}

TEST_F (StandaloneFilterWindowTest, HostsTheEditorAndFollowsItsSize)
{
    const auto window = openWindow();
    auto* editor = window->getAudioProcessor()->getActiveEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (window->getContentComponent()->isParentOf (editor));
    EXPECT_EQ (window->isResizable(), editor->isResizable());

    // The border is what the window adds around its content, title bar included. Window size must
    // equal editor size plus border in both directions, before and after the editor changes.
    const auto border = window->getContentComponentBorder();
    EXPECT_EQ (window->getWidth(), editor->getWidth() + border.getLeftAndRight());
    EXPECT_EQ (window->getHeight(), editor->getHeight() + border.getTopAndBottom());

    // setSize does not consult the constrainer, so the window has to follow the size the editor
    // really has. The expectations read the editor's size again instead of assuming that the 40
    // and 30 were taken in full.
    editor->setSize (editor->getWidth() + 40, editor->getHeight() + 30);
    EXPECT_EQ (window->getWidth(), editor->getWidth() + border.getLeftAndRight());
    EXPECT_EQ (window->getHeight(), editor->getHeight() + border.getTopAndBottom());
}

TEST_F (StandaloneFilterWindowTest, TheWindowTakesOnlySizesTheEditorsConstrainerAccepts)
{
    const auto window = openWindow();
    auto* editor = window->getAudioProcessor()->getActiveEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (editor->isResizable());
    // The editor's own rules: its fixed aspect ratio and its size limits.
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    const auto aspect = constrainer->getFixedAspectRatio();
    // A ratio of 0 means that no fixed ratio is set, and the comparison below would then be
    // meaningless.
    ASSERT_GT (aspect, 0.0);

    const auto border = window->getContentComponentBorder();
    // A square, a very flat shape and one of 50 x 50 pull against the ratio and the size limits
    // from different sides.
    for (const auto& requested : {juce::Rectangle<int> (100, 100, 900, 900), juce::Rectangle<int> (100, 100, 2000, 300),
                                  juce::Rectangle<int> (100, 100, 50, 50)})
    {
        SCOPED_TRACE (requested.toString());
        // setBoundsConstrained passes the request through the window's constrainer, which plain
        // setBounds would skip.
        window->setBoundsConstrained (requested);

        // The tolerance absorbs whole-pixel heights: at a ratio of 2, an editor of 800 x 401 gives
        // 1.995. The cast keeps the division from dropping the fraction.
        EXPECT_NEAR ((double)editor->getWidth() / editor->getHeight(), aspect, 0.02);
        EXPECT_GE (editor->getWidth(), constrainer->getMinimumWidth());
        EXPECT_LE (editor->getWidth(), constrainer->getMaximumWidth());
        EXPECT_EQ (window->getWidth(), editor->getWidth() + border.getLeftAndRight());
        EXPECT_EQ (window->getHeight(), editor->getHeight() + border.getTopAndBottom());
    }
}

TEST_F (StandaloneFilterWindowTest, TheSettingsDialogFindsTheHolderAmongTheDesktopWindows)
{
    const auto window = openWindow();

    halvane::StandalonePluginHolder* found = nullptr;
    // The desktop holds windows of other kinds too, and the cast passes over them. There is no
    // early exit, so the last match counts; this test opens just one such window.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* mainWindow = dynamic_cast<halvane::StandaloneFilterWindow*> (juce::Desktop::getInstance().getComponent (i)))
            found = mainWindow->getPluginHolder();

    ASSERT_NE (found, nullptr);
    // Addresses are compared, to show that the holder found is the one behind this window and not
    // an equal copy.
    EXPECT_EQ (found->processor.get(), window->getAudioProcessor());
    EXPECT_EQ (&found->deviceManager, &window->getDeviceManager());

    // This lookup gives null even while a window and its holder are open, so tests have to reach
    // the holder through the window, as above.
    EXPECT_EQ (halvane::StandalonePluginHolderOwner::findPluginHolder(), nullptr)
        << "outside the standalone program there is none";
}
} // namespace

namespace
{
/** The program's window on the screen of the test's display as the X server shows it, with whatever
    frame a window manager puts around it. The suite runs these on its usual screen and again on a
    1366 x 768 one, with and without a window manager. */
class StandaloneFilterWindowOnScreenTest : public osmira::testing::EditorWindowTest
{
protected:
    // Closes the window while the settings and the base fixture are still whole. The hosted editor
    // goes with it, so programEditor must not be used from here on.
    ~StandaloneFilterWindowOnScreenTest() override { programWindow.reset(); }

    // Returns void because the ASSERT macros leave the function with a plain return. The wait at
    // the end matters: the X server and a window manager place the window some time after the
    // calls here have returned.
    void openProgramWindow()
    {
        programWindow = std::make_unique<halvane::StandaloneFilterWindow> ("Osmira", juce::Colours::darkgrey, &settings);
        programWindow->setVisible (true);
        programWindow->toFront (true);
        programEditor = dynamic_cast<PluginEditor*> (programWindow->getAudioProcessor()->getActiveEditor());
        ASSERT_NE (programEditor, nullptr);
        ASSERT_TRUE (waitUntilSettled (*programWindow)) << "the window never settled on screen";
    }


    /** The whole window lies inside the user area, and the footer and the resize corner show. */
    void expectWholeWindowInside (const juce::String& when)
    {
        // These are the bounds of the outermost X window, frame included, which can be larger than
        // the component's own. The window needs a native peer, so it must be open by now.
        const auto outer = input.getOuterWindow (*programWindow->getPeer()).bounds;
        // The display is looked up from the window's place, so the window is measured against the
        // screen it actually landed on.
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (outer);
        ASSERT_NE (display, nullptr);
        const auto area = display->userArea;
        const auto footer = programEditor->getPanel().getFrame().footer.getScreenBounds();
        const auto corner = programEditor->getCornerResizer().getScreenBounds();

        std::cout << when << ": window " << outer.toString() << " (editor " << programEditor->getScreenBounds().toString()
                  << ") in the user area " << area.toString() << "\n";
        EXPECT_TRUE (area.contains (outer)) << when << ": the window takes " << outer.toString() << " of " << area.toString();
        EXPECT_TRUE (area.contains (footer)) << when << ": the footer lies at " << footer.toString();
        EXPECT_TRUE (outer.contains (footer)) << when;
        EXPECT_TRUE (area.contains (corner)) << when << ": the resize corner lies at " << corner.toString();
        // An empty rectangle could pass the containment check, so the corner must also have a
        // usable width.
        EXPECT_GE (corner.getWidth(), 8) << when;
    }

    juce::PropertiesFile settings{home.getFolder().getChildFile ("Osmira.settings"), osmira::testing::ScopedStandaloneSettings::makeOptions()};
    std::unique_ptr<halvane::StandaloneFilterWindow> programWindow;
    // Not owned here; it is valid as long as programWindow is.
    PluginEditor* programEditor = nullptr;
};

TEST_F (StandaloneFilterWindowOnScreenTest, TheFirstOpeningFitsTheUserAreaWithTheWindowsFrame)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "the suite runs on a display";
    openProgramWindow();
    expectWholeWindowInside ("first opening");
}

TEST_F (StandaloneFilterWindowOnScreenTest, ASizeAndPlaceKeptOnABiggerScreenAreFittedIn)
{
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // the editor 1.2 times its design size wide, and the window's top left near the screen's bottom right
    processor->getUserSettings().setProperty (osmira::UserSettings::scaleFactor, 1.2);
    // Saved before opening, because the program window has a processor of its own and can learn of
    // the scale only through what was stored.
    ASSERT_TRUE (processor->saveUserProperties().wasOk());
    // Leaves 300 x 200 pixels up to the area's bottom right. In an area of 1366 x 768 from the
    // origin, the stored place is 1066, 568, from where a larger window would run off the screen.
    settings.setValue ("windowX", area.getRight() - 300);
    settings.setValue ("windowY", area.getBottom() - 200);

    openProgramWindow();
    expectWholeWindowInside ("a size and place from a bigger screen");
}

TEST_F (StandaloneFilterWindowOnScreenTest, EnlargingWithTheResizeCornerKeepsTheWholeWindowInside)
{
    if (! canDriveTheDisplay())
        GTEST_SKIP() << "needs a display with the XTEST extension";

    openProgramWindow();
    // smaller first, so that the corner has room to grow on any screen
    auto& corner = programEditor->getCornerResizer();
    // The constrainer may change 800 x 400 to suit its ratio and limits, which is why the width to
    // compare with is read back afterwards.
    programEditor->getConstrainer()->setBoundsForComponent (programEditor, programEditor->getBounds().withSize (800, 400), false, false, true, true);
    ASSERT_TRUE (waitUntilSettled (*programWindow));
    const auto smallWidth = programEditor->getWidth();

    // The pointer goes as far as the screen's bottom right and no further.
    const auto from = uncoveredPoint (corner);
    moveInSteps (from);
    // Pointer moves arrive as events. Pressing before JUCE sees the corner under the mouse could
    // start the drag on another component.
    ASSERT_TRUE (pumpUntil ([&] { return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse() == &corner; }));
    input.leftButton (true);
    pump (50);
    for (int step = 1; step <= 10; ++step)
    {
        // Offsets are counted from the starting point, up to 3000 pixels each way in the tenth
        // step. The pause after each move lets the window handle it before the next one.
        input.moveTo (from + juce::Point<int> (300, 300) * step);
        pump (40);
    }
    input.leftButton (false);
    // The release arrives as an event as well, so the bounds are final only after the drag has
    // ended and the window has settled again.
    ASSERT_TRUE (pumpUntil ([] { return ! juce::Desktop::getInstance().getMainMouseSource().isDragging(); }));
    ASSERT_TRUE (waitUntilSettled (*programWindow));

    // Without this check, a drag that did nothing would pass too, since the small window already
    // fits.
    EXPECT_GT (programEditor->getWidth(), smallWidth) << "the corner enlarged the editor";
    expectWholeWindowInside ("enlarged with the corner");
}
} // namespace
