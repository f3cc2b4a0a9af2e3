/*
 * Checks the patch column: stepping, random choice, clicks, popup commands, renaming and live
 * marks on its rows. A choice made in the list goes through the library, which marks its entry as
 * "selected", and the list also follows marks set from outside. The fixture's library records the
 * paths it is asked to select in selections, so tests can tell one request from two; they clear
 * this record after their setup. Deleting, revealing and renaming work on the current selection,
 * and failures show up in alerts.
 */
#include "BrowserFixture.h"

#include "HV_Shared_Lib/browser/PatchLibrary_Patch_ListRowComponent.h"

using namespace osmira::testing;
using halvane::ptb::PatchLibrary_List;

namespace
{
class PatchLibrary_PatchListTest : public BrowserFixture
{
public:
    juce::String selectedName() { return library->getLibrary().getChildWithProperty ("selected", true)["name"].toString(); }

    void select (halvane::ptb::PatchLibrary_PatchList&, const juce::String& name)
    {
        // Goes in through the library so that the list follows as it would for a change from
        // elsewhere. The record is cleared afterwards, or this call would count as the list's own.
        library->setSelected (pathOf (name), true);
        library->selections.clear();
    }
};

struct StepCase
{
    const char* description;
    const char* start; // nullptr: nothing selected
    bool next;
    const char* expected;
};
} // namespace

TEST_F (PatchLibrary_PatchListTest, SteppingWrapsAndSelectsThroughTheLibraryOnce)
{
    // A - Z: ALL, bass 2, Bass 10, Keys, Lead, Pads Warm
    const std::vector<StepCase> cases{
        {"next on the last row wraps to the first", "Pads Warm", true, "ALL"},
        {"previous on the first row goes to the last", "ALL", false, "Pads Warm"},
        {"next with nothing selected goes to the first", nullptr, true, "ALL"},
        {"previous with nothing selected goes to the last", nullptr, false, "Pads Warm"},
        {"next steps in natural order", "bass 2", true, "Bass 10"},
        {"previous steps back", "Keys", false, "Bass 10"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        auto list = makePatchList();
        fillPatchList (*list);

        if (c.start != nullptr)
            select (*list, c.start);

        library->selections.clear();
        c.next ? list->selectNext (false) : list->selectPrevious (false);

        // Comparing with a one-element array checks the path and the number of calls together.
        // "ALL" is an ordinary patch in this list, on row 0, so next from "Pads Warm" on row 5
        // goes to the file of "ALL".
        EXPECT_EQ (library->selections, juce::StringArray{pathOf (c.expected)});
        EXPECT_EQ (selectedName(), c.expected);
        EXPECT_EQ (PatchLibrary_List::getListData (list->getListTree().getChild (list->getSelectedRow())), c.expected);
        EXPECT_EQ (patchManager->getCurrentPatchFile().getFullPathName(), pathOf (c.expected));
        // The cases share one library. A mark left over would give the cases with a null start
        // something selected, and they would step from there.
        library->getLibrary().getChildWithProperty ("selected", true).removeProperty ("selected", nullptr);
    }
}

TEST_F (PatchLibrary_PatchListTest, RandomWithTwoRowsAlwaysPicksTheOther)
{
    auto list = makePatchList();
    fillPatchList (*list, {"Lead", "Keys"});
    select (*list, "Lead");

    // One round proves little, since a plain random pick out of two would also change the row half
    // of the time; ten in a row by luck is 1 in 1024.
    for (int i = 0; i < 10; ++i)
    {
        const auto before = selectedName();
        library->selections.clear();
        list->selectRandom();
        EXPECT_EQ (library->selections.size(), 1);
        EXPECT_NE (selectedName(), before);
    }

    // Ten changes end on "Lead" again, now the single row. There is no other to pick, so no
    // request is made at all.
    fillPatchList (*list, {"Lead"});
    library->selections.clear();
    list->selectRandom();
    EXPECT_TRUE (library->selections.isEmpty());
}

TEST_F (PatchLibrary_PatchListTest, ClickingARowSelectsItsEntryAndStoresTheRowByName)
{
    auto list = makePatchList();
    fillPatchList (*list);
    list->selectRow (2); // Bass 10
    EXPECT_EQ (library->selections, juce::StringArray{pathOf ("Bass 10")});
    EXPECT_EQ (selectedName(), "Bass 10");
    EXPECT_EQ ((*viewState)["patchLBState"], juce::var (juce::Array<juce::var>{"Bass 10"}));

    // A selection from outside follows without a second call to the library.
    library->selections.clear();
    library->setSelected (pathOf ("Lead"), true);
    // The one recorded call is the test's own. Two would mean that the list answered the library's
    // change with a request of its own.
    EXPECT_EQ (library->selections.size(), 1);
    EXPECT_EQ (list->getSelectedRow(), 4);
}

TEST_F (PatchLibrary_PatchListTest, PopupItemsAndDeleteMovesToTheTrashWithoutAQuestion)
{
    auto list = makePatchList();
    fillPatchList (*list);
    EXPECT_EQ (getPopupItemTexts (list->getPopup()), (juce::StringArray{"Delete Patch", "Show Patch File", "Rename Patch"}));

    select (*list, "Lead");
    const auto lead = pathOf ("Lead");
    ASSERT_TRUE (runPopupItem (list->getPopup(), "Delete Patch"));
    EXPECT_EQ (alerts.getNumAlerts(), 0);
    EXPECT_FALSE (juce::File (lead).exists());
    EXPECT_TRUE (home.getFolder().getChildFile ("Trash/Lead.xml").existsAsFile());
    EXPECT_FALSE (entryNamed ("Lead").isValid());
}

TEST_F (PatchLibrary_PatchListTest, AFailedTrashIsReportedAndTheRowStays)
{
    auto list = makePatchList();
    fillPatchList (*list);
    select (*list, "Keys");
    const auto keys = pathOf ("Keys");
    // Makes the library's trash operation fail. File, library entry and row must then all stay, so
    // that the list doesn't hide a patch that is still on disk.
    library->trashWorks = false;

    list->deleteSelectedPatch();
    auto* alert = findTopAlert (alerts);
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitle(), "ERROR");
    EXPECT_TRUE (alert->getMessage().contains (keys));
    EXPECT_TRUE (alert->getMessage().contains ("The trash is out of order.")) << "the reason is given";
    EXPECT_TRUE (juce::File (keys).existsAsFile());
    EXPECT_TRUE (entryNamed ("Keys").isValid());
    EXPECT_TRUE (list->findRowByPath (keys).isValid());
    EXPECT_TRUE (clickAlertButton (alerts, "Close"));
}

TEST_F (PatchLibrary_PatchListTest, ShowPatchFileRevealsAnExistingFileOnly)
{
    auto list = makePatchList();
    fillPatchList (*list);
    select (*list, "Lead");
    ASSERT_TRUE (runPopupItem (list->getPopup(), "Show Patch File"));
    EXPECT_EQ (desktop.revealed, juce::Array<juce::File>{juce::File (pathOf ("Lead"))});

    // The file goes without a rescan, so the row stays selected while its file is missing. The
    // command then neither reveals anything nor raises an alert.
    juce::File (pathOf ("Lead")).deleteFile();
    list->showSelectedPatchFile();
    EXPECT_EQ (desktop.revealed.size(), 1);
    EXPECT_EQ (alerts.getNumAlerts(), 0);
}

TEST_F (PatchLibrary_PatchListTest, WhenNoProgramShowsTheFileAnAlertSaysSoAndGivesItsPath)
{
    auto list = makePatchList();
    fillPatchList (*list);
    select (*list, "Lead");
    // Needed so that the request reaches the launcher set below; the recording fake would take it
    // otherwise.
    const ScopedDesktopFakes::ScopedRealReveal realDesktop;
    // Atomic in case the launcher runs on another thread. The launcher sets the flag after the
    // string, and the test reads them in the reverse order, so once the flag is seen the string is
    // complete.
    std::atomic<bool> asked { false };
    juce::String handedOver;
    list->desktopOpener.launcher = [&] (const juce::String& address, const std::function<bool()>&)
    {
        handedOver = address;
        asked = true;
        return false; // no file manager took it
    };

    ASSERT_TRUE (runPopupItem (list->getPopup(), "Show Patch File"));
    ASSERT_TRUE (pumpUntil ([&] { return alerts.getNumAlerts() > 0; })) << "a failure is never silent";
    EXPECT_TRUE (asked);
    EXPECT_EQ (handedOver, juce::File (pathOf ("Lead")).getParentDirectory().getFullPathName()) << "its folder goes to the desktop";

    auto* alert = dynamic_cast<halvane::gui::AlertWithTextbox*> (findTopAlert (alerts));
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitle(), "ERROR");
    EXPECT_EQ (alert->getMessage(), halvane::ptb::PatchBrowserTexts::patchFileNotShown);
    EXPECT_TRUE (alert->textEditor->isReadOnly());
    EXPECT_EQ (alert->textEditor->getHighlightedText(), pathOf ("Lead")) << "the whole path, selected to copy";
}

TEST_F (PatchLibrary_PatchListTest, RenameKeepsThePatchInItsFolderAndRefusesAnotherPatchsFile)
{
    // A folder whose name holds the patch name must not change with it.
    const auto folder = folders.user.getChildFile ("Lead sounds");
    folder.createDirectory();
    // The move happens behind the library's back, so a rescan has to come before the list is
    // filled; otherwise the entry would keep the old place.
    juce::File (pathOf ("Lead")).moveFileTo (folder.getChildFile ("Lead.xml"));
    patchManager->rescanLibrary();
    auto list = makePatchList();
    fillPatchList (*list);
    select (*list, "Lead");
    const auto oldPath = pathOf ("Lead");
    ASSERT_EQ (juce::File (oldPath).getParentDirectory(), folder);

    juce::StringArray renames;
    list->onRenamePatch = [&renames] (juce::String newPath, juce::String old) { renames.add (newPath + "|" + old); };

    ASSERT_TRUE (runPopupItem (list->getPopup(), "Rename Patch"));
    auto* prompt = findTopAlert (alerts);
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getTitle(), "RENAME PATCH");
    EXPECT_EQ (prompt->getMessage(), "Enter a new name");
    EXPECT_TRUE (typeIntoAlert (alerts, "Lead Remix"));
    EXPECT_TRUE (clickAlertButton (alerts, "Confirm"));
    // Replacing "Lead" across the whole path would also turn the folder into "Lead Remix sounds".
    // The expected path differs in the file name alone.
    EXPECT_EQ (renames, juce::StringArray{folder.getChildFile ("Lead Remix.xml").getFullPathName() + "|" + oldPath});

    // Onto another patch's file: refused.
    pumpUntil ([this] { return alerts.getNumAlerts() == 0; });
    // Takes the path that the rename would produce. Unlike a collection, a patch gets no offer to
    // go ahead: the alert is a warning and the callback stays silent.
    writePatch (folder, "Other", "User");
    list->renameSelectedPatch ("Other");
    ASSERT_NE (findTopAlert (alerts), nullptr);
    EXPECT_EQ (findTopAlert (alerts)->getTitle(), "WARNING");
    EXPECT_EQ (renames.size(), 1);
    EXPECT_TRUE (clickAlertButton (alerts, "Close"));

    // An invalid name is refused; the patch's own name changes nothing.
    pumpUntil ([this] { return alerts.getNumAlerts() == 0; });
    list->renameSelectedPatch ("a/b");
    EXPECT_EQ (findTopAlert (alerts)->getTitle(), "WARNING");
    EXPECT_TRUE (clickAlertButton (alerts, "Close"));
    pumpUntil ([this] { return alerts.getNumAlerts() == 0; });
    // The callback above merely records, so the patch is still called "Lead" and this is its own
    // name.
    list->renameSelectedPatch ("Lead");
    EXPECT_EQ (alerts.getNumAlerts(), 0);
    EXPECT_EQ (renames.size(), 1);

    // Cancel does nothing.
    list->showRenamePatchDialog();
    typeIntoAlert (alerts, "Never");
    EXPECT_TRUE (clickAlertButton (alerts, "Cancel"));
    EXPECT_EQ (renames.size(), 1);
}

TEST_F (PatchLibrary_PatchListTest, DoubleClickSelectsThenCallsBackUnlessProgramChangeIsShown)
{
    auto list = makePatchList();
    fillPatchList (*list);
    int closes = 0;
    list->onDoubleClick = [&closes] { ++closes; };
    list->selectRow (3);
    library->selections.clear();
    list->listBoxItemDoubleClicked (3, osmira::test::makeMouseEvent (*list, {}, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (closes, 1);
    // Row 3 was selected before, yet the double-click sends its patch to the library again, and
    // exactly once.
    EXPECT_EQ (library->selections, juce::StringArray{pathOf ("Keys")});

    list->programChangeShown = true;
    list->listBoxItemDoubleClicked (3, osmira::test::makeMouseEvent (*list, {}, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (list->keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
}

TEST_F (PatchLibrary_PatchListTest, MarksFromElsewhereShowOnTheRowAtOnce)
{
    auto list = makePatchList();
    fillPatchList (*list);
    auto* row = dynamic_cast<halvane::ptb::PatchLibrary_Patch_ListRowComponent*> (list->getComponentForRowNumber (1));
    ASSERT_NE (row, nullptr); // bass 2
    EXPECT_FALSE (row->favouriteButton.getToggleState());
    EXPECT_FALSE (row->alphaMark.isVisible());

    // Changes the row's tree directly, with no refresh call, so the button has to follow the
    // property change by itself.
    list->findRowByPath (pathOf ("bass 2")).setProperty ("favourite", true, nullptr);
    EXPECT_TRUE (row->favouriteButton.getToggleState());

    auto bass10 = dynamic_cast<halvane::ptb::PatchLibrary_Patch_ListRowComponent*> (list->getComponentForRowNumber (2));
    ASSERT_NE (bass10, nullptr);
    EXPECT_TRUE (bass10->alphaMark.isVisible());
    list->findRowByPath (pathOf ("Bass 10")).removeProperty ("alpha", nullptr);
    EXPECT_FALSE (bass10->alphaMark.isVisible());
}
