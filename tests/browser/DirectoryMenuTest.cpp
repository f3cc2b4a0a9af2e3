/*
 * Drives the directory menu through its buttons, row selection and row popup, then checks the
 * directory list, the alerts and the requests to reveal a folder. The menu works on the array
 * behind directories(), which the tests also read and overwrite directly. A folder choice has to
 * be injected into the fake desktop before the button that asks for it is clicked, and a click
 * takes effect only while the message loop is pumped. Closing the menu measures changes against
 * the last storeDirectorySnapshot(), so the test of closing takes that snapshot first.
 */
#include "BrowserFixture.h"

#include "HV_Shared_Lib/browser/DirectoryMenu.h"
#include "HV_Shared_Lib/browser/LookAndFeel.h"
#include "HV_Shared_Lib/ptb/GUIProperties.h"

using namespace osmira::testing;
using halvane::ptb::DirectoryMenu;

namespace
{
/** Records what the directory rows ask the look-and-feel to draw. */
struct RowRecorder : public halvane::ptb::LookAndFeel
{
    void drawDirectoryRow (int row, juce::Graphics&, int, int, const juce::String& text, bool, bool isMissing) override
    {
        // A later paint of the same row replaces the earlier record, so the map holds the latest
        // text and missing flag of each painted row.
        drawn[row] = {text, isMissing};
    }

    std::map<int, std::pair<juce::String, bool>> drawn;
};

class DirectoryMenuTest : public BrowserFixture
{
public:
    DirectoryMenuTest()
    {
        menu.setBounds (0, 0, 1200, 800);
        parent.addAndMakeVisible (menu);
        menu.onDirectoriesChanged = [this] { ++rescans; };
        menu.showBottomBarButtons = [this] (bool saveMenuVisible) { bottomBarShowedSaveButtons = saveMenuVisible; };
    }

    // Creates the folder below the test home, with missing parents: "Extras/Inner" also makes
    // "Extras".
    juce::File makeFolder (const juce::String& path)
    {
        const auto folder = home.getFolder().getChildFile (path);
        folder.createDirectory();
        return folder;
    }

    /** Clicks "Add Extra Directory" and answers the chooser with `folder`. */
    void addThroughChooser (const juce::File& folder)
    {
        // The answer has to be waiting before the click, because click() pumps the message loop
        // and the menu asks for the folder during that time.
        desktop.injectChooserResult ({folder});
        click (menu.addButton);
    }

    /** Button clicks arrive asynchronously, as a mouse click's do. */
    static void click (juce::Button& button)
    {
        button.triggerClick();
        pump();
    }

    // Paints one row into an off-screen image, so that the list calls its look-and-feel as it
    // would on screen. The pixels are thrown away; what counts is what RowRecorder noted.
    void paintRow (int row)
    {
        juce::Image image (juce::Image::ARGB, 400, 40, true);
        juce::Graphics g (image);
        menu.directoryList.paintListBoxItem (row, g, 400, 40, false);
    }

    // Declared before the menu and therefore destroyed after it, since one test hands its address
    // to the menu's list.
    RowRecorder lookAndFeel;
    DirectoryMenu menu{*patchManager, directories(), viewState, library, &alerts};
    int rescans = 0;
    // Empty until the menu makes the call, so that a call with false can be told apart from no
    // call at all.
    std::optional<bool> bottomBarShowedSaveButtons;
};
} // namespace

TEST_F (DirectoryMenuTest, AFolderInsideAListedOneIsRefusedWithTheWarning)
{
    // A copy of the array, so the comparison below is with the list as it was before the refused
    // folder.
    const auto before = directories();
    addThroughChooser (makeFolder ("User Patches/Sub"));

    EXPECT_EQ (topAlertText (alerts), "WARNING: This directory already exists in the list or as a subfolder in a existing "
                                      "directory\nCannot add it to the Directory list again.");
    EXPECT_EQ (directories(), before);
    EXPECT_TRUE (clickAlertButton (alerts, "Close"));

    addThroughChooser (folders.user); // listed already: ignored without a word
    EXPECT_EQ (alerts.getNumAlerts(), 0);

    // The list starts with the factory and user folders. Extras/Inner becomes the third entry and
    // its parent Extras the fourth, hence the size of 4 and the index 3 below.
    const auto extra = makeFolder ("Extras/Inner");
    addThroughChooser (extra);
    addThroughChooser (extra.getParentDirectory()); // the parent of a listed folder is accepted
    EXPECT_EQ (directories().size(), 4);
    EXPECT_EQ (directories()[3], extra.getParentDirectory());

    // EDIT tests against the list before the replacement: the row's own folder is refused too.
    menu.directoryList.selectRow (3);
    desktop.injectChooserResult ({extra.getParentDirectory()});
    click (menu.editButton);
    EXPECT_TRUE (topAlertText (alerts).startsWith ("WARNING: This directory already exists"));
    EXPECT_EQ (directories()[3], extra.getParentDirectory());
}

TEST_F (DirectoryMenuTest, RemovingTheFactoryRowLeavesItBlankAndDrawnMissing)
{
    menu.directoryList.setBrowserLookAndFeel (&lookAndFeel);
    menu.directoryList.selectRow (0);
    click (menu.removeButton);

    // The size stays at 2: removing row 0 empties its slot and does not move the user folder up,
    // so index 1 still means the user directory.
    ASSERT_EQ (directories().size(), 2);
    EXPECT_EQ (directories()[0], juce::File());
    paintRow (0);
    paintRow (1);
    EXPECT_EQ (lookAndFeel.drawn[0], std::make_pair (juce::String ("Factory Directory|  "), true));
    EXPECT_EQ (lookAndFeel.drawn[1], std::make_pair ("User Directory|  " + folders.user.getFullPathName(), false));
}

TEST_F (DirectoryMenuTest, ResetRestoresTheStandardRowsAndKeepsExtras)
{
    const auto extra = makeFolder ("Extras");
    addThroughChooser (extra);
    // Writes into the list behind the menu's back, one standard slot blank and the other pointing
    // elsewhere, so that the reset has both kinds of change to undo.
    directories().set (0, juce::File());
    directories().set (1, makeFolder ("Elsewhere"));

    click (menu.resetButton);
    EXPECT_EQ (topAlertText (alerts), "WARNING: " + DirectoryMenu::resetQuestion);
    EXPECT_TRUE (clickAlertButton (alerts, "No"));
    EXPECT_EQ (directories()[0], juce::File());

    // Waits until the answered question is gone; otherwise the next look at the top alert could
    // still find the old one.
    pumpUntil ([this] { return alerts.getNumAlerts() == 0; });
    click (menu.resetButton);
    EXPECT_TRUE (clickAlertButton (alerts, "Yes"));
    EXPECT_EQ (directories(), (juce::Array<juce::File>{folders.factory, folders.user, extra}));
}

TEST_F (DirectoryMenuTest, ClosingRescansOnlyWhenTheListReallyChanged)
{
    const auto extra = makeFolder ("Extras");
    viewState->setProperty (halvane::ptb::GUIProperties::addCollectionVisible, true, nullptr);
    menu.storeDirectorySnapshot();

    // Adding the folder and removing it again leaves the same entries as in the snapshot, so this
    // close must not count as a change and rescans stays at 0.
    addThroughChooser (extra);
    menu.directoryList.selectRow (2);
    click (menu.removeButton);
    click (menu.closeButton);

    EXPECT_EQ (rescans, 0);
    EXPECT_FALSE (menu.isVisible());
    EXPECT_FALSE ((bool)viewState->getProperty (halvane::ptb::GUIProperties::addCollectionVisible));
    EXPECT_EQ (bottomBarShowedSaveButtons, std::optional<bool> (false));

    // Second round with a fresh snapshot. This time the added folder stays, three entries against
    // two, and closing asks for one rescan.
    menu.setVisible (true);
    menu.storeDirectorySnapshot();
    addThroughChooser (extra);
    click (menu.closeButton);
    EXPECT_EQ (rescans, 1);
}

TEST_F (DirectoryMenuTest, RowPopupCountsPatchFilesOfAllSubfoldersAndShowsTheFolder)
{
    const auto extra = makeFolder ("Extras");
    // Three of the four files end in .xml, lying zero, one and two levels below the folder, while
    // notes.txt must not count. This gives the 3 expected below.
    for (const juce::String file : {"a.xml", "Sub/b.xml", "Sub/notes.txt", "Sub/Deeper/c.xml"})
        extra.getChildFile (file).create();

    addThroughChooser (extra);
    menu.directoryList.selectRow (2);
    EXPECT_EQ (getPopupItemTexts (menu.directoryList.getPopup()), (juce::StringArray{"Show Folder", "No. of Files"}));

    ASSERT_TRUE (runPopupItem (menu.directoryList.getPopup(), "No. of Files"));
    EXPECT_EQ (topAlertText (alerts), "Compatible Files Found: 3");

    ASSERT_TRUE (runPopupItem (menu.directoryList.getPopup(), "Show Folder"));
    EXPECT_EQ (desktop.revealed, (juce::Array<juce::File>{extra}));

    directories().set (0, juce::File()); // a blank row shows nothing and counts nothing
    menu.directoryList.selectRow (0);
    ASSERT_TRUE (runPopupItem (menu.directoryList.getPopup(), "Show Folder"));
    // Still the one folder revealed earlier: the request for the blank row added nothing.
    EXPECT_EQ (desktop.revealed.size(), 1);
    ASSERT_TRUE (runPopupItem (menu.directoryList.getPopup(), "No. of Files"));
    EXPECT_EQ (topAlertText (alerts), "Compatible Files Found: 0");
}

TEST_F (DirectoryMenuTest, WhenNoProgramShowsTheFolderAnAlertSaysSoAndGivesItsPath)
{
    const auto extra = makeFolder ("Extras");
    addThroughChooser (extra);
    menu.directoryList.selectRow (2);
    // Has to live until the end of the test, so that the popup's request goes to the launcher set
    // below and is not just recorded by the fake desktop.
    const ScopedDesktopFakes::ScopedRealReveal realDesktop;
    // Atomic, so that the launcher may set it from another thread while the test waits on this
    // one.
    std::atomic<bool> asked { false };
    menu.directoryList.desktopOpener.launcher = [&] (const juce::String& address, const std::function<bool()>&)
    {
        asked = address == extra.getFullPathName();
        // Tells the opener that no program took the folder, the answer that leads to the alert.
        return false;
    };

    ASSERT_TRUE (runPopupItem (menu.directoryList.getPopup(), "Show Folder"));
    ASSERT_TRUE (pumpUntil ([&] { return alerts.getNumAlerts() > 0; }));
    EXPECT_TRUE (asked);
    auto* alert = dynamic_cast<halvane::gui::AlertWithTextbox*> (findTopAlert (alerts));
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitle() + ": " + alert->getMessage(), "ERROR: " + halvane::ptb::PatchBrowserTexts::folderNotShown);
    // The path is already highlighted in the alert's text box, so the user can copy it without
    // selecting it first.
    EXPECT_EQ (alert->textEditor->getHighlightedText(), extra.getFullPathName());
}

TEST_F (DirectoryMenuTest, RemoveAndEditFollowTheSelection)
{
    EXPECT_FALSE (menu.removeButton.isEnabled());
    EXPECT_FALSE (menu.editButton.isEnabled());

    menu.directoryList.selectRow (1);
    EXPECT_TRUE (menu.removeButton.isEnabled());
    EXPECT_TRUE (menu.editButton.isEnabled());

    // Losing the selection has to disable the button again without a click, just as gaining it
    // enabled both.
    menu.directoryList.deselectAllRows();
    EXPECT_FALSE (menu.removeButton.isEnabled());
}
