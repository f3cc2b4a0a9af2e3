/*
 * Drives the patch browser the way a player does, through saves, renames, hearts, imports and
 * reopening, and checks the alert shown, the bytes on disk, the library entry and the views after
 * each step. Most tests run a test browser over a small prepared patch library; a few run the
 * instrument's own processor and browser to check what survives closing the plug-in and what
 * happens on a first start. Work that ends on a job thread or in a posted message needs pump or
 * pumpUntil before its result can be read. Failure tests take byte copies and folder listings
 * first, so that a refused or failed action can be shown to have changed nothing.
 */
#include "BrowserFixture.h"
#include "HostileFiles.h"

#include <cerrno>
#include <cstring>

#include "HV_Shared_Lib/browser/CollectionRemover.h"
#include "HV_Shared_Lib/browser/PatchLibrary_Patch_ListRowComponent.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "browser/PatchBrowser.h"
#include "utils/DataFolders.h"

using namespace osmira::testing;

namespace
{
// Adds to the shared fixture an open browser and readers that go back to the files on disk, so a
// test can compare what the browser claims with what was really written.
class PatchBrowserTest : public BrowserFixture
{
public:
    // The browser exists before each test body starts, so patches a test writes later need a
    // rescan and a reload of the views, or a reopened browser, before they are listed.
    PatchBrowserTest() { browser = makeBrowser(); }

    halvane::gui::AlertManager& browserAlerts() { return browser->getAlertManager(); }
    // With no alert open the text is an empty string, which several tables use as the expected
    // value for "nothing was said".
    juce::String alertText() { return topAlertText (browserAlerts()); }
    bool click (const juce::String& button) { return clickAlertButton (browserAlerts(), button); }

    static juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    // Parses the file anew on each call, so the answer comes from disk and not from the library.
    // An unreadable file and an absent key both give a void var, which is how a removed mark can
    // be told from a stored 0.
    static juce::var metadataOf (const juce::File& file, const juce::Identifier& key)
    {
        const auto xml = halvane::ptb::PatchFile::readXml (file);
        return xml != nullptr ? juce::ValueTree::fromXml (*xml).getChildWithName ("metadata")[key] : juce::var();
    }

    // setValueNotifyingHost takes a normalised value from 0 to 1. For "Plain" the stored value
    // comes out the same: 0.8 set here is read back as 0.8 by soundIn.
    void changeSound (float value) { parameterTree.getParameter ("Plain")->setValueNotifyingHost (value); }

    /** The sound a patch file holds: its stored "Plain" value, or -1 when it has none. */
    static float soundIn (const juce::File& file)
    {
        const auto xml = halvane::ptb::PatchFile::readXml (file);
        // -1 lies outside the 0 to 1 values that the tests set, so a missing file or parameter
        // cannot pass for a saved sound.
        if (xml == nullptr)
            return -1.0f;
        const auto parameters = juce::ValueTree::fromXml (*xml).getChildWithName ("parameter_data");
        const auto plain = parameters.getChildWithProperty ("id", "Plain");
        return plain.isValid() ? (float) plain["value"] : -1.0f;
    }

    /** The favourite mark of a patch as the library file on disk holds it. */
    juce::var favouriteInLibraryFile (const juce::String& name)
    {
        // Reads the saved library file and not the library in memory, so a change shows up here
        // only once the library has been written out.
        const auto stored = halvane::loadCompressedValueTree (home.getFolder().getChildFile ("Data/library.halvane"));
        for (const auto& entry : stored)
            if (entry["name"].toString() == name)
                return entry["favourite"];
        // A name that is not listed gives a void var, which becomes false when cast to bool.
        return {};
    }

    /** The heart of the patch column's row showing this file, or null when the row has no component. */
    juce::ImageButton* heartOf (const juce::File& file)
    {
        auto& list = browser->library.patchList;
        const auto row = list.getListTree().indexOf (list.findRowByPath (file.getFullPathName()));
        // A list box keeps components only for the rows around its visible part, so the row is
        // scrolled into view before its component is asked for.
        list.scrollToEnsureRowIsOnscreen (row);
        auto* component = dynamic_cast<halvane::ptb::PatchLibrary_Patch_ListRowComponent*> (list.getComponentForRowNumber (row));
        // The button belongs to the row component, which the list may reuse or replace when it
        // refreshes. Fetch the pointer again after pumping messages or rebuilding the browser
        // instead of keeping it.
        return component != nullptr ? &component->favouriteButton : nullptr;
    }

    /** The *.xml files of a folder, by name. */
    static juce::StringArray patchFilesIn (const juce::File& folder)
    {
        juce::StringArray names;
        // No wildcard is passed, so files of any extension are listed. That is what lets a before
        // and after comparison notice a temporary file left beside the patches.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
            names.add (file.getFileName());
        // The order in which a folder is read is not guaranteed, so the names are sorted to make
        // two listings comparable with a plain equality check.
        names.sort (false);
        return names;
    }

    // Held by pointer so that a test can close the browser with reset() and build another one over
    // the same library. As a member of the derived class it is destroyed before the fixture's own
    // members, which it uses.
    std::unique_ptr<TestBrowser> browser;
};
} // namespace

//==============================================================================
TEST_F (PatchBrowserTest, QuickSaveAsksCancelKeepsTheFileOkRewritesItOkAndHideStopsAsking)
{
    loadPatchNamed ("Lead");
    const juce::File file (pathOf ("Lead"));
    const auto original = bytesOf (file);
    // Without a changed sound the rewritten file could equal the old one, and the byte comparison
    // after OK would prove nothing.
    changeSound (0.9f);

    browser->doQuickSave();
    EXPECT_EQ (alertText(), "WARNING: This action will overwrite the currently selected patch. Do you want to continue?\n"
                            "Select OK & Hide to not show this message again when this plugin is reopened.");
    ASSERT_TRUE (click ("Cancel"));
    // Asking the question alone must not write: the bytes are the same both before an answer and
    // after Cancel.
    EXPECT_EQ (bytesOf (file), original);

    browser->doQuickSave();
    ASSERT_TRUE (click ("OK"));
    EXPECT_NE (bytesOf (file), original);
    // The user folder still holds three patches, so OK replaced the loaded file and did not add a
    // second one.
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.xml").size(), 3);

    browser->doQuickSave();
    ASSERT_TRUE (click ("OK & Hide"));
    // The snapshot is taken after the save confirmed by OK & Hide. The sound is then changed
    // again, so the next quick save must produce different bytes although no alert appears.
    const auto afterHide = bytesOf (file);
    changeSound (0.1f);
    browser->doQuickSave();
    EXPECT_EQ (browserAlerts().getNumAlerts(), 0);
    EXPECT_NE (bytesOf (file), afterHide);
    // The choice is kept as state = false in the patch manager's GUI properties, outside the
    // browser, so it does not end with this browser. The child name has to match the stored
    // spelling exactly.
    EXPECT_FALSE ((bool) patchManager->getGuiProperties()->getChildWithName ("QsConfimationState")["state"]);
}

TEST_F (PatchBrowserTest, QuickSaveRewritesTheLoadedFileEvenWhenItsNameDiffersFromThePatchName)
{
    // The file is "Odd File.xml" while its metadata says "Odd". A save that built its path from
    // the patch name would write "Odd.xml" and leave the loaded file with the old sound.
    const auto odd = writePatch (folders.user, "Odd File", makePatch ("Odd", "Misc"));
    patchManager->rescanLibrary();
    // The rescan updates the library only; the browser's lists were built earlier and are reloaded
    // separately.
    browser->library.reloadLibraryAndSelectAll();
    loadPatchNamed ("Odd");
    const auto filesBefore = patchFilesIn (folders.user);
    changeSound (0.8f);

    browser->doQuickSave();
    EXPECT_TRUE (alertText().startsWith ("WARNING: This action will overwrite the currently selected patch."));
    ASSERT_TRUE (click ("OK"));

    EXPECT_NEAR (soundIn (odd), 0.8f, 1.0e-4f) << "the loaded file holds the new sound";
    EXPECT_EQ ((juce::String) metadataOf (odd, "name"), "Odd");
    EXPECT_EQ (patchFilesIn (folders.user), filesBefore) << "no \"Odd.xml\" beside it, nothing else touched";
    // The current patch must still point at the file that was loaded, or the next quick save would
    // go elsewhere.
    EXPECT_EQ (patchManager->getCurrentPatchFile(), odd);
}

TEST_F (PatchBrowserTest, ASaveThatCannotBeWrittenSaysWhyAndLeavesTheFilesWhole)
{
    // Pairs a way of saving with the file it aims at. The callback performs the save while writes
    // fail and returns the target, because the error text quotes that full path.
    struct FailedSave
    {
        const char* what;
        std::function<juce::File (PatchBrowserTest&)> save; // the file the save writes
    };

    const FailedSave saves[] = {
        { "quick save",
          [] (PatchBrowserTest& t)
          {
              // The question is raised while writing still works; only the write that follows OK
              // is meant to fail. The guard ends with the callback, so the checks in the loop run
              // under normal conditions.
              t.browser->doQuickSave();
              ScopedFailingWrites failing;
              // EXPECT is used because an ASSERT macro returns without a value, which does not
              // compile in a function that returns a file.
              EXPECT_TRUE (failing.isActive());
              EXPECT_TRUE (t.click ("OK"));
              return juce::File (t.pathOf ("Lead"));
          } },
        { "save under a new name",
          [] (PatchBrowserTest& t)
          {
              // The new name makes the target "Lead Copy.xml", a file that does not exist yet.
              // This covers a failed creation, while the quick save covers a failed replacement.
              t.browser->saveMenu.metadataTree.setProperty ("name", "Lead Copy", nullptr);
              ScopedFailingWrites failing;
              EXPECT_TRUE (failing.isActive());
              t.browser->saveStateAsPatch (t.folders.user.getFullPathName(), false);
              return t.folders.user.getChildFile ("Lead Copy.xml");
          } },
    };

    for (const auto& save : saves)
    {
        SCOPED_TRACE (save.what);
        // Loading again in each round gives the second case the stored sound and metadata, not
        // those the first case left behind.
        loadPatchNamed ("Lead");
        const juce::File lead (pathOf ("Lead"));
        const auto original = bytesOf (lead);
        const auto filesBefore = patchFilesIn (folders.user);
        changeSound (0.9f);

        const auto target = save.save (*this);

        // The system's reason for a write over the size limit, as a full disk gives its own.
        EXPECT_EQ (alertText(), "ERROR: Could not write the patch file. Nothing was saved.\n" + target.getFullPathName() + ": "
                                    + juce::String (std::strerror (EFBIG)));
        EXPECT_EQ (bytesOf (lead), original);
        EXPECT_EQ (patchFilesIn (folders.user), filesBefore) << "no temporary file is left behind";
        // topAlertText reads the topmost alert, so it is closed before the next case; otherwise an
        // old message could be taken for the new one.
        click ("Close");
    }
}

TEST_F (PatchBrowserTest, QuickSaveRefusesANameThatDiffersFromTheLoadedPatch)
{
    loadPatchNamed ("Lead");
    // The save dialog's name is cleared while "Lead" stays loaded. The names differ, so the
    // refusal comes instead of the overwrite question, and the empty name shows as a single space
    // between the quotes.
    browser->saveMenu.metadataTree.setProperty ("name", "", nullptr);
    browser->doQuickSave();
    EXPECT_EQ (alertText(), "WARNING: Could not overwrite file.\nThe current patch 'Lead' does not match ' '\n"
                            "If you want to create a new patch, press Save without the Ctrl key.");
}

//==============================================================================
TEST_F (PatchBrowserTest, SaveAsRefusalsShowTheirTexts)
{
    loadPatchNamed ("Lead");
    // Each row gives the dialog's name, collection and folder, and the refusal they must cause.
    // "bass 2" is refused by its name and collection even though the target is the user folder,
    // where no such file exists. "Lead" in "User" would hit its own file and gets the hint about
    // Quick Save instead.
    const struct
    {
        juce::String name, collection, folder, expected;
    } cases[] = {
        {"a/b", "User", folders.user.getFullPathName(),
         "WARNING: Use of invalid character detected in patch name. Please edit your patch name."},
        {"New", "User", folders.user.getChildFile ("missing").getFullPathName(), "WARNING: Invalid save location!"},
        {"New", "User", juce::File (pathOf ("Lead")).getChildFile ("inside a file").getFullPathName(), "WARNING: Invalid save location!"},
        {"New", "User", "", "WARNING: Invalid save location!"},
        {"bass 2", "Factory", folders.user.getFullPathName(),
         "WARNING: A patch with name 'bass 2' already exists in the Collection 'Factory'.\nPlease choose another name"},
        {"Lead", "User", folders.user.getFullPathName(),
         "WARNING: This patch already exists. To overwrite a patch, please Ctrl-click on the save button/icon to Quick Save"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int chooserRequests = 0;
        // Takes the place of the file chooser. It counts requests and returns an empty file, which
        // means cancelled, so that a refusal arriving too late shows up as a count above 0.
        browser->chooserOverride = [&]
        {
            ++chooserRequests;
            return juce::File();
        };
        browser->saveMenu.metadataTree.setProperty ("name", c.name, nullptr);
        browser->saveMenu.metadataTree.setProperty ("collection", c.collection, nullptr);
        // The folder is set in each round, because the rows try a missing folder, a path that runs
        // through a file, and an empty path.
        browser->saveMenu.setSaveDirectory (c.folder);

        browser->doSaveAs();

        EXPECT_EQ (alertText(), c.expected);
        // The checks on name, collection and folder come before the chooser opens, so the player
        // does not pick a file only to be refused afterwards.
        EXPECT_EQ (chooserRequests, 0);
        click ("Close");
    }
}

TEST_F (PatchBrowserTest, TheChoosersNameIsCheckedAndAFolderOutsideTheListIsOfferedForAdding)
{
    loadPatchNamed ("Lead");
    // The dialog's collection decides which names clash: "bass 2" is taken in "Factory", so the
    // chosen file is refused even though it would lie in the user folder.
    browser->saveMenu.metadataTree.setProperty ("collection", "Factory", nullptr);

    // A chosen name that clashes is refused like a typed one.
    browser->handleSaveAsFileChosen (folders.user.getChildFile ("bass 2.xml"));
    EXPECT_TRUE (alertText().startsWith ("WARNING: A patch with name 'bass 2' already exists"));
    EXPECT_FALSE (folders.user.getChildFile ("bass 2.xml").exists());
    click ("Close");

    const auto outside = home.getFolder().getChildFile ("Elsewhere");
    outside.createDirectory();
    // The patch takes its name from the chosen file and the extension is replaced: "Far Away.txt"
    // is written as "Far Away.xml".
    browser->handleSaveAsFileChosen (outside.getChildFile ("Far Away.txt"));

    EXPECT_TRUE (outside.getChildFile ("Far Away.xml").existsAsFile());
    // The save itself has succeeded by now, so the dialog is closed. The alert is only an offer to
    // add the folder and does not hold the save back.
    EXPECT_FALSE (browser->isSaveMenuVisible());
    EXPECT_EQ (alertText(), "WARNING: Could not find the directory for your newly saved patch. Would you like to add this directory now?\n"
                            " This process will rescan all patches.");
    ASSERT_TRUE (click ("Yes"));
    // Answering Yes puts the new folder in the directory list. Without it, a rescan would not look
    // there for the saved patch.
    EXPECT_TRUE (directories().contains (outside));
}

TEST_F (PatchBrowserTest, AChooserResultIsCheckedLikeATypedNameAndNeverOverwritesAFile)
{
    loadPatchNamed ("Lead");
    const auto outside = home.getFolder().getChildFile ("Elsewhere");
    outside.createDirectory();
    const auto existing = outside.getChildFile ("Taken.xml");
    // The file is no patch and the library does not list it, so the clash can be found only by
    // looking on disk. Its text shows later whether anything wrote over it.
    ASSERT_TRUE (existing.replaceWithText ("not a patch"));

    // Each row is a chooser result and the alert it must cause. "Taken.txt" counts as a clash
    // because it would be written as "Taken.xml". The empty file stands for a cancelled chooser,
    // which ends without an alert.
    const struct
    {
        juce::File chosen;
        juce::String expected;
    } cases[] = {
        // An existing file gets the name clash message as it stands.
        {existing, "WARNING: A patch with name 'Taken' already exists in the Collection 'User'.\nPlease choose another name"},
        {outside.getChildFile ("Taken.txt"), "WARNING: A patch with name 'Taken' already exists in the Collection 'User'.\nPlease choose another name"},
        {outside.getChildFile ("a:b.xml"), "WARNING: Use of invalid character detected in patch name. Please edit your patch name."},
        {folders.user.getChildFile ("Lead.xml"),
         "WARNING: This patch already exists. To overwrite a patch, please Ctrl-click on the save button/icon to Quick Save"},
        {juce::File(), ""}, // cancelled
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen.getFullPathName());
        // Both folders are listed anew in each round, since a wrong save could land beside the
        // existing file or in the user folder.
        const auto filesOutside = patchFilesIn (outside);
        const auto filesUser = patchFilesIn (folders.user);
        const auto leadBytes = bytesOf (juce::File (pathOf ("Lead")));
        // The clash message quotes the dialog's collection, so it is set for each case and does
        // not depend on what the previous one left.
        browser->saveMenu.metadataTree.setProperty ("collection", "User", nullptr);

        browser->handleSaveAsFileChosen (c.chosen);

        EXPECT_EQ (alertText(), c.expected);
        EXPECT_EQ (existing.loadFileAsString(), "not a patch");
        EXPECT_EQ (patchFilesIn (outside), filesOutside);
        EXPECT_EQ (patchFilesIn (folders.user), filesUser);
        EXPECT_EQ (bytesOf (juce::File (pathOf ("Lead"))), leadBytes);
        click ("Close");
    }
}

TEST_F (PatchBrowserTest, TheTagFilterSurvivesASave)
{
    auto& categories = browser->library.categoryList;
    const auto bassRow = rowOf (categories, "Bass");
    // rowOf gives -1 for a text that is not listed. Selecting -1 would set no filter, so the test
    // stops here if "Bass" is missing.
    ASSERT_GE (bassRow, 0);
    categories.selectRow (bassRow);
    pump();

    loadPatchNamed ("bass 2");
    browser->saveMenu.metadataTree.setProperty ("name", "bass 3", nullptr);
    browser->saveMenu.setSaveDirectory (folders.user.getFullPathName());
    ASSERT_TRUE (browser->saveStateAsPatch (folders.user.getFullPathName(), false));

    EXPECT_TRUE (folders.user.getChildFile ("bass 3.xml").existsAsFile());
    // The row is looked up again because a save may reload the list and move its rows. What must
    // survive is the selected tag, not its old row number.
    EXPECT_EQ (categories.getSelectedRow(), rowOf (categories, "Bass"));
}

TEST_F (PatchBrowserTest, TheTagFilterSurvivesASaveAsThroughTheChooser)
{
    auto& categories = browser->library.categoryList;
    auto& types = browser->library.typesList;
    categories.selectRow (rowOf (categories, "Bass"));
    pump();
    types.selectRow (rowOf (types, "Mono"));
    pump();
    // Makes sure the two filters together leave one patch before the save, so that the longer list
    // at the end can only come from the new patch.
    ASSERT_EQ (rowTexts (browser->library.patchList), (juce::StringArray{"bass 2"}));

    loadPatchNamed ("bass 2");
    browser->showSaveMenu();
    browser->saveMenu.metadataTree.setProperty ("name", "bass 3", nullptr);
    browser->saveMenu.metadataTree.setProperty ("collection", "User", nullptr);
    browser->saveMenu.setSaveDirectory (folders.user.getFullPathName());
    // The player accepts a file of the same name in the chosen folder, so the save goes through
    // without a clash or an offer to add a folder.
    browser->chooserOverride = [&] { return folders.user.getChildFile ("bass 3.xml"); };
    browser->doSaveAs();

    EXPECT_TRUE (folders.user.getChildFile ("bass 3.xml").existsAsFile());
    EXPECT_EQ (browserAlerts().getNumAlerts(), 0) << alertText();
    EXPECT_FALSE (browser->isSaveMenuVisible());
    EXPECT_EQ (categories.getSelectedRow(), rowOf (categories, "Bass"));
    EXPECT_EQ (types.getSelectedRow(), rowOf (types, "Mono"));
    // "bass 3" is saved from the loaded "bass 2" with only its name and collection changed, so it
    // keeps the category and type that the two filters ask for.
    EXPECT_EQ (rowTexts (browser->library.patchList), (juce::StringArray{"bass 2", "bass 3"})) << "the new patch passes the same filter";
}

//==============================================================================
TEST_F (PatchBrowserTest, RenameMovesTheFileThenTheEntryAndReloadsThePatch)
{
    addPatchesAndRescan ({{"Alpha Bass", "User", "Bass", "Bass,", "Dark,", false, 0, true}});
    browser->library.reloadLibraryAndSelectAll();
    const auto oldPath = pathOf ("Alpha Bass");

    // onRenamePatch takes the new path first and the old path second, the reverse of
    // renameLibraryPatch. Both are plain strings, so the compiler does not notice when they are
    // swapped.
    browser->library.patchList.onRenamePatch (folders.user.getChildFile ("Alpha Sub.xml").getFullPathName(), oldPath);
    pump (50);

    const auto newFile = folders.user.getChildFile ("Alpha Sub.xml");
    EXPECT_TRUE (newFile.existsAsFile());
    EXPECT_FALSE (juce::File (oldPath).exists());
    // The new name is taken from the file name and written into the metadata as well, so that file
    // and patch name stay in step.
    EXPECT_EQ (metadataOf (newFile, "name").toString(), "Alpha Sub");
    EXPECT_EQ (pathOf ("Alpha Sub"), newFile.getFullPathName());
    EXPECT_FALSE (entryNamed ("Alpha Bass").isValid());
    // The renamed patch is loaded as part of the rename. That load may finish after the call
    // returns, so the test waits for it.
    EXPECT_TRUE (pumpUntil ([&] { return patchManager->getCurrentPatchFile() == newFile; }));
}

TEST_F (PatchBrowserTest, RenameOntoAnExistingNameChangesNoFile)
{
    const auto bass2 = juce::File (pathOf ("bass 2")), bass10 = juce::File (pathOf ("Bass 10"));
    const auto before2 = bytesOf (bass2), before10 = bytesOf (bass10);

    // The old path comes first here and the new one second. Both patches are in "Factory", so the
    // new name is already taken in that collection.
    browser->renameLibraryPatch (bass2.getFullPathName(), bass2.getSiblingFile ("Bass 10.xml").getFullPathName());

    EXPECT_EQ (alertText(), "WARNING: A patch with name 'Bass 10' already exists in the Collection 'Factory'.\nPlease choose another name");
    EXPECT_EQ (bytesOf (bass2), before2);
    EXPECT_EQ (bytesOf (bass10), before10);
}

TEST_F (PatchBrowserTest, ARenameNeverOverwritesAFileAndRefusesForbiddenNames)
{
    // The three cases cover a name taken only by an unlisted file on disk, a name with a forbidden
    // character, and the patch's own name, which must end quietly without an alert.
    const juce::File lead (pathOf ("Lead"));
    const auto stranger = folders.user.getChildFile ("Lead 2.xml"); // a file the library does not list
    ASSERT_TRUE (stranger.replaceWithText ("keep me"));
    const struct
    {
        juce::String newName, expected;
    } cases[] = {
        {"Lead 2", "WARNING: A patch with name 'Lead 2' already exists in the Collection 'User'.\nPlease choose another name"},
        {"a:b", "WARNING: Use of invalid character detected in patch name. Please edit your patch name."},
        {"Lead", ""}, // its own name: nothing to do
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.newName);
        const auto leadBytes = bytesOf (lead);
        const auto files = patchFilesIn (folders.user);

        browser->renameLibraryPatch (lead.getFullPathName(), lead.getSiblingFile (c.newName + ".xml").getFullPathName());

        EXPECT_EQ (alertText(), c.expected);
        EXPECT_EQ (bytesOf (lead), leadBytes);
        EXPECT_EQ (stranger.loadFileAsString(), "keep me");
        EXPECT_EQ (patchFilesIn (folders.user), files);
        // The library must still lead to the old path. An entry that moved without its file would
        // point at nothing.
        EXPECT_EQ (pathOf ("Lead"), lead.getFullPathName());
        click ("Close");
    }
}

TEST_F (PatchBrowserTest, RenameInAReadOnlyFolderReportsAnErrorAndChangesNothing)
{
    const auto lead = juce::File (pathOf ("Lead"));
    // Renaming changes the folder's own listing, so a read-only folder is enough to make it fail
    // even though the patch file itself is not locked.
    ScopedReadOnlyFolder locked (folders.user);

    // Where the folder cannot be locked the rename would simply succeed, so the test is skipped
    // and not reported as a failure.
    if (! locked.isActive())
        GTEST_SKIP() << "no way to make a folder read-only here";

    browser->renameLibraryPatch (lead.getFullPathName(), lead.getSiblingFile ("Lead 2.xml").getFullPathName());

    EXPECT_EQ (alertText(), "ERROR: Could not rename the patch file 'Lead.xml'. Nothing was changed.");
    EXPECT_TRUE (lead.existsAsFile());
    EXPECT_FALSE (lead.getSiblingFile ("Lead 2.xml").exists());
    EXPECT_EQ (pathOf ("Lead"), lead.getFullPathName());
}

TEST_F (PatchBrowserTest, ARenameThatCannotBeWrittenReportsAnErrorAndChangesNothing)
{
    loadPatchNamed ("Lead");
    const juce::File lead (pathOf ("Lead"));
    const auto original = bytesOf (lead);
    // The guard covers only the rename. When the checks below run, writing works again.
    const auto filesBefore = patchFilesIn (folders.user);
    {
        ScopedFailingWrites failing;
        ASSERT_TRUE (failing.isActive());
        // Goes through the list's callback, with the new path first, so the failure takes the same
        // route as a rename asked for in the patch column.
        browser->library.patchList.onRenamePatch (lead.getSiblingFile ("Lead 2.xml").getFullPathName(), lead.getFullPathName());
    }

    EXPECT_EQ (alertText(), "ERROR: Could not rename the patch file 'Lead.xml'. Nothing was changed.");
    EXPECT_EQ (bytesOf (lead), original);
    EXPECT_EQ (patchFilesIn (folders.user), filesBefore);
    EXPECT_EQ (pathOf ("Lead"), lead.getFullPathName());
    // The new name must be absent from the library and the old row still present: an entry may
    // change only after its file has.
    EXPECT_FALSE (entryNamed ("Lead 2").isValid());
    EXPECT_TRUE (browser->library.patchList.findRowByPath (lead.getFullPathName()).isValid());
    EXPECT_EQ (patchManager->getCurrentPatchFile(), lead);
}

//==============================================================================
TEST_F (PatchBrowserTest, ImportReportTextsAndClosingRescans)
{
    // The arguments are imported, invalid and duplicate patches in that order, as 3, 1 and 2 show
    // in the text.
    browser->showImportAlert (3, 1, 2);
    EXPECT_EQ (alertText(), "SUCCESS: Imported 3 patches.\n1 invalid patches found.\n2 duplicate patches found.\n"
                            "Invalid and Duplicate patches have not been imported.");
    const int rescansAtStart = library->rescans;
    click ("Close");
    // Its rescan runs on a job thread that a loaded machine starts late: done before the next is counted.
    ASSERT_TRUE (pumpUntil ([&] { return library->rescans > rescansAtStart && browserAlerts().getNumAlerts() == 0; })) << alertText();

    // With nothing imported, invalid or duplicate, the report becomes a single warning without the
    // lines of counts.
    browser->showImportAlert (0, 0, 0);
    EXPECT_EQ (alertText(), "WARNING: No valid patches found.\n");

    // A patch that arrived on disk is in the library once the report is closed.
    writeTestPatch ({"Imported One", "Incoming", "Pads", "Pad,", "Warm,", false, 0, true});
    // Counted after the first report's rescan has ended, so the difference of 1 checked below
    // belongs to this report alone.
    const int rescansBefore = library->rescans;
    click ("Close");
    // The rescan is posted after the click; it has finished once it ran and its alert is gone.
    EXPECT_TRUE (pumpUntil ([&] { return library->rescans > rescansBefore && browserAlerts().getNumAlerts() == 0; })) << alertText();
    EXPECT_TRUE (entryNamed ("Imported One").isValid());
    // One more than the prepared patches: the new file was added once, and the rescan neither
    // dropped nor doubled the others.
    EXPECT_EQ (library->getLibrary().getNumChildren(), (int) defaultTestPatches().size() + 1);
    EXPECT_EQ (library->rescans - rescansBefore, 1) << "closing the report rescans once";
    EXPECT_TRUE (browser->library.patchList.findRowByPath (pathOf ("Imported One")).isValid()) << "and the views show the result";
}

//==============================================================================
TEST_F (PatchBrowserTest, AFavouritePersistsInTheFileTheLibraryTheViewsAndAfterRebuilding)
{
    const juce::File lead (pathOf ("Lead"));
    // A ValueTree is a handle to shared data, so setting a property on this copy changes the
    // list's own row and notifies whoever listens to it. No button is needed to start the change.
    auto row = browser->library.patchList.findRowByPath (lead.getFullPathName());
    ASSERT_TRUE (row.isValid());

    row.setProperty ("favourite", true, nullptr); // as the row's heart does

    // Read without pumping messages: the file and the library entry are already updated when
    // setProperty returns.
    EXPECT_TRUE ((bool) metadataOf (lead, "favourite"));
    EXPECT_TRUE ((bool) entryNamed ("Lead")["favourite"]);

    // The browser is closed before the library is saved and rescanned, so the new one must get the
    // mark from stored data and not from rows left in memory.
    browser.reset();
    ASSERT_TRUE (library->saveLibrary());
    patchManager->rescanLibrary();
    browser = makeBrowser();
    EXPECT_TRUE ((bool) entryNamed ("Lead")["favourite"]);
    EXPECT_TRUE ((bool) browser->library.patchList.findRowByPath (lead.getFullPathName())["favourite"]);
}

TEST_F (PatchBrowserTest, AFavouriteThatCannotBeWrittenShowsAnErrorAndTheHeartReverts)
{
    const juce::File lead (pathOf ("Lead"));
    auto row = browser->library.patchList.findRowByPath (lead.getFullPathName());
    ASSERT_TRUE (row.isValid());
    ScopedReadOnlyFolder locked (folders.user);

    if (! locked.isActive())
        GTEST_SKIP() << "no way to make a folder read-only here";

    // The row is switched on first and the write fails afterwards, so the change has to be taken
    // back in the same row.
    row.setProperty ("favourite", true, nullptr);

    EXPECT_EQ (alertText(), "ERROR: Could not write the patch file. The change was not saved:\n" + lead.getFullPathName());
    // The row handle from before still refers to the same data, so it shows the reverted mark
    // without a new lookup.
    EXPECT_FALSE ((bool) row["favourite"]);
    EXPECT_FALSE ((bool) entryNamed ("Lead")["favourite"]);
    EXPECT_FALSE ((bool) metadataOf (lead, "favourite"));
}

TEST_F (PatchBrowserTest, AHeartClickedOnARowReachesTheFileTheLibraryFileAndEveryView)
{
    // Loading the patch first means its metadata is also held by the save dialog and by the
    // current patch, two more copies that have to follow the heart.
    loadPatchNamed ("Lead");
    const juce::File lead (pathOf ("Lead"));
    auto* heart = heartOf (lead);
    ASSERT_NE (heart, nullptr);
    ASSERT_FALSE (heart->getToggleState());

    // triggerClick posts a message instead of calling the handler at once, so nothing has changed
    // until pump delivers it.
    heart->triggerClick();
    pump();

    EXPECT_TRUE ((bool) metadataOf (lead, "favourite"));
    EXPECT_TRUE ((bool) favouriteInLibraryFile ("Lead")) << "the library file is saved by the change itself";
    EXPECT_TRUE ((bool) entryNamed ("Lead")["favourite"]);
    EXPECT_TRUE ((bool) browser->library.patchList.findRowByPath (lead.getFullPathName())["favourite"]);
    EXPECT_TRUE ((bool) browser->saveMenu.metadataTree["favourite"]);
    EXPECT_TRUE ((bool) patchManager->getCurrentPatch().getChildWithName ("metadata")["favourite"]) << "the loaded patch's own state";
    // The filtered trees hold entries of their own, looked up here by path. One left behind would
    // bring back the old heart when the filter changes.
    for (auto* filtered : {&browser->library.collectionFiltered, &browser->library.timbresFiltered})
        EXPECT_TRUE ((bool) filtered->getChildWithProperty ("path", lead.getFullPathName())["favourite"]);

    // A new browser after a rescan of the files shows the heart on.
    browser.reset();
    patchManager->rescanLibrary();
    browser = makeBrowser();
    pump();
    // The earlier pointer belonged to the browser that was closed, so the heart is fetched from
    // the new one.
    ASSERT_NE (heartOf (lead), nullptr);
    EXPECT_TRUE (heartOf (lead)->getToggleState());
}

TEST_F (PatchBrowserTest, AHeartWhoseFileCannotBeWrittenShowsAnErrorAndTurnsBackOff)
{
    const juce::File lead (pathOf ("Lead"));
    const auto original = bytesOf (lead);
    // Writes the library file beforehand, so that it exists with "Lead" unmarked and the later
    // check on it reads real content.
    ASSERT_TRUE (library->saveLibrary());
    auto* heart = heartOf (lead);
    ASSERT_NE (heart, nullptr);
    {
        ScopedFailingWrites failing;
        ASSERT_TRUE (failing.isActive());
        heart->triggerClick(); // delivered as a message, like a real click
        // Pumped inside the scope because the click is handled only here. With the guard already
        // gone, the write would succeed.
        pump();
    }

    EXPECT_EQ (alertText(), "ERROR: Could not write the patch file. The change was not saved:\n" + lead.getFullPathName());
    // Looked up again because showing the reverted state may have refreshed the row and replaced
    // its component.
    ASSERT_NE (heartOf (lead), nullptr);
    EXPECT_FALSE (heartOf (lead)->getToggleState()) << "the heart shows what the file holds";
    EXPECT_FALSE ((bool) browser->library.patchList.findRowByPath (lead.getFullPathName())["favourite"]);
    EXPECT_FALSE ((bool) entryNamed ("Lead")["favourite"]);
    EXPECT_FALSE ((bool) favouriteInLibraryFile ("Lead"));
    EXPECT_EQ (bytesOf (lead), original);
}

//==============================================================================
TEST_F (PatchBrowserTest, InitPatchLoadsWhenPresentAndWarnsWhenMissing)
{
    // The prepared factory folder has no Init patch, so the first call must return false and
    // explain what is missing.
    EXPECT_FALSE (browser->loadInitPatch());
    EXPECT_EQ (alertText(), "WARNING: Could not find Init patch in the factory directory. Please make sure your chosen factory "
                            "directory includes the Init patch. If you are unsure, please contact support.");
    click ("Close");

    const auto init = writePatch (folders.factory, "Init", makePatch ("Init", "Factory"));
    // The patch is looked for in the library, so the new file has to be scanned before it can be
    // loaded.
    patchManager->rescanLibrary();
    EXPECT_TRUE (browser->loadInitPatch());
    EXPECT_TRUE (pumpUntil ([&] { return patchManager->getCurrentPatchFile() == init; }));
    // Compared as text on purpose: a missing property would give an empty string, while a
    // favourite that is switched off gives "0".
    EXPECT_EQ (browser->saveMenu.metadataTree["favourite"].toString(), "0");
}

TEST_F (PatchBrowserTest, PagesFollowTheViewStateAndAnotherBrowserSharesIt)
{
    browser->showSaveMenu();
    EXPECT_TRUE (browser->saveMenu.isVisible());
    // The page flags live in the view state and not in the browser, so a second browser built on
    // the same state opens on the same page.
    viewState->setProperty ("addCollectionVisible", true, nullptr);

    auto second = std::make_unique<TestBrowser> (*patchManager, viewState);
    EXPECT_TRUE (second->saveMenu.isVisible());
    EXPECT_FALSE (second->directoryMenu.isVisible());

    browser->hideSaveMenu();
    // Leaving the save dialog also clears the flag for adding a collection. If it stayed set, that
    // part would be open the next time the dialog is shown.
    EXPECT_FALSE ((bool) (*viewState)["addCollectionVisible"]);
    EXPECT_FALSE (browser->isSaveMenuVisible());
}

TEST_F (PatchBrowserTest, AlphaMarksAreStoredAndRemoved)
{
    const juce::File keys (pathOf ("Keys"));
    // 0 is a real mark and must be stored. Only -1 takes the mark away, and it does so by removing
    // the property, not by storing -1.
    browser->setPatchAlphaState (0, entryNamed ("Keys"));
    EXPECT_EQ ((int) metadataOf (keys, "alpha"), 0);
    // A missing value also reads as 0 when cast to int, so the presence of the property is checked
    // too.
    EXPECT_TRUE (entryNamed ("Keys").hasProperty ("alpha"));

    browser->setPatchAlphaState (-1, entryNamed ("Keys"));
    EXPECT_TRUE (metadataOf (keys, "alpha").isVoid());
    EXPECT_FALSE (entryNamed ("Keys").hasProperty ("alpha"));
}

TEST_F (PatchBrowserTest, ACollectionRenameRewritesItsFilesAndSelectsTheNewName)
{
    const juce::File keys (pathOf ("Keys"));
    // The new name comes first and the old one second. The old name contains "&", which XML has to
    // escape, so the match must be made on the decoded text.
    browser->renameMetadataValue ("Keys Two", "Keys & Co");

    // The job has finished once its alert is gone: the finishing step has then applied it.
    ASSERT_TRUE (pumpUntil ([&] { return browserAlerts().getNumAlerts() == 0; })) << alertText();
    EXPECT_EQ (entryNamed ("Keys")["collection"].toString(), "Keys Two");
    EXPECT_EQ (metadataOf (keys, "collection").toString(), "Keys Two");
    // Only the collection inside the file changes; the file keeps its name and place.
    EXPECT_TRUE (keys.existsAsFile());
    auto& collections = browser->library.collectionList;
    EXPECT_GE (rowOf (collections, "Keys Two"), 0);
    // The old name is gone from the list, so the selection moves to the new one and the player
    // stays on the same patches.
    EXPECT_EQ (collections.getSelectedRow(), rowOf (collections, "Keys Two"));
}

TEST_F (PatchBrowserTest, ClosingTheBrowserWhileARenameWaitsToFinishAppliesItOnce)
{
    const juce::File keys (pathOf ("Keys"));
    struct CollectionChanges : juce::ValueTree::Listener
    {
        // Adds 1 for a change of "collection" and 0 for other keys, so that the finishing step can
        // be shown to run once and not twice.
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key) override { count += key.toString() == "collection"; }
        int count = 0;
    } changes;
    library->getLibrary().addListener (&changes);

    browser->renameMetadataValue ("Keys Two", "Keys & Co");
    // The alert owns the running job, which is the only handle the test has for waiting on it.
    auto* job = dynamic_cast<halvane::gui::AlertWithThread*> (findTopAlert (browserAlerts()));
    ASSERT_NE (job, nullptr);

    // No messages run here, so the alert's poll cannot take the job's end: its finishing step is pending.
    for (int waited = 0; job->isJobRunning() && waited < 30000; ++waited)
        juce::Thread::sleep (1);
    ASSERT_FALSE (job->isJobRunning());
    // The file is already rewritten while the library entry has not followed. Closing the browser
    // now must still bring the two together.
    ASSERT_EQ (metadataOf (keys, "collection").toString(), "Keys Two");

    browser.reset(); // the editor closes

    // The listener is a local object, so it is detached before it goes out of scope; a later
    // change would otherwise call into a destroyed object.
    library->getLibrary().removeListener (&changes);
    EXPECT_EQ (changes.count, 1) << "the rewritten file's entry follows it, once";
    EXPECT_EQ (entryNamed ("Keys")["collection"].toString(), "Keys Two");
    for (auto* left : parent.getChildren())
        EXPECT_FALSE (left->isVisible()) << "nothing of the closed browser stands over the editor";
}

TEST_F (PatchBrowserTest, ClosingTheBrowserAsARenameStartsKeepsEachEntryWithItsFile)
{
    const juce::File keys (pathOf ("Keys"));
    browser->renameMetadataValue ("Keys Two", "Keys & Co");
    browser.reset(); // the job is stopped at a safe point or has finished; either way it is applied

    const auto inFile = metadataOf (keys, "collection").toString();
    // How far the job gets before the browser closes depends on timing, so both names are
    // accepted. The rule checked next is that the library entry agrees with the file.
    EXPECT_TRUE (inFile == "Keys Two" || inFile == "Keys & Co") << inFile;
    EXPECT_EQ (entryNamed ("Keys")["collection"].toString(), inFile);
    EXPECT_TRUE (keys.existsAsFile());
}

TEST_F (PatchBrowserTest, ACollectionRenameChangesTheLibraryOnlyOnTheMessageThread)
{
    // Every change the views could hear is recorded with the thread it came on.
    struct ThreadRecorder : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
        {
            ++changes;
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
                ++offMessageThread;
        }
        // Atomic because a change made on the job thread would call the listener there while the
        // test reads on the message thread.
        std::atomic<int> changes{0}, offMessageThread{0};
    } recorder;
    library->getLibrary().addListener (&recorder);

    browser->renameMetadataValue ("Keys Two", "Keys & Co");
    ASSERT_TRUE (pumpUntil ([&] { return entryNamed ("Keys")["collection"].toString() == "Keys Two" && browserAlerts().getNumAlerts() == 0; }));
    // Gives changes that were posted late a chance to arrive and be counted before the listener is
    // removed.
    pump (50);
    library->getLibrary().removeListener (&recorder);

    // Shows that the listener heard something; otherwise zero changes off the message thread would
    // prove nothing.
    EXPECT_GT (recorder.changes, 0);
    EXPECT_EQ (recorder.offMessageThread, 0);
    EXPECT_EQ (metadataOf (juce::File (pathOf ("Keys")), "collection").toString(), "Keys Two");
}

TEST_F (PatchBrowserTest, ACollectionRenameWhoseFilesCannotBeWrittenListsThemAndKeepsTheirCollection)
{
    const juce::File keys (pathOf ("Keys"));
    const auto original = bytesOf (keys);
    {
        ScopedFailingWrites failing;
        ASSERT_TRUE (failing.isActive());
        browser->renameMetadataValue ("Keys Two", "Keys & Co");
        // The wait stays inside the scope because the job writes on its own thread after the call
        // returns. The guard must last until the error has been reported.
        ASSERT_TRUE (pumpUntil ([&] { return alertText().startsWith ("ERROR"); }, 5000)) << alertText();
    }

    EXPECT_EQ (alertText(), "ERROR: These patch files could not be rewritten and keep their collection:\n" + keys.getFullPathName());
    // The entry follows the file: this one could not be rewritten, so its old collection stays in
    // the library and in the list.
    EXPECT_EQ (entryNamed ("Keys")["collection"].toString(), "Keys & Co");
    EXPECT_EQ (bytesOf (keys), original);
    EXPECT_EQ (rowOf (browser->library.collectionList, "Keys Two"), -1);
    EXPECT_GE (rowOf (browser->library.collectionList, "Keys & Co"), 0);
}

TEST_F (PatchBrowserTest, ACollectionNameThatIsEmptyReservedOrHoldsACommaIsRefused)
{
    // A name of blanks counts as empty, and "User" is refused like the list's own labels "ALL" and
    // "NO TAG".
    for (const auto* name : {"", "  ", "ALL", "NO TAG", "User", "a,b"})
    {
        SCOPED_TRACE (name);
        browser->renameMetadataValue (name, "Keys & Co");
        EXPECT_TRUE (alertText().startsWith ("WARNING: Please choose another collection name."));
        click ("Close");
        EXPECT_EQ (entryNamed ("Keys")["collection"].toString(), "Keys & Co");
    }
}

TEST_F (PatchBrowserTest, PopupsFollowTheEditorScaleAndTheFontScale)
{
    browser->setBrowserTransform (juce::AffineTransform::scale (0.5f));
    EXPECT_FLOAT_EQ (browser->library.sortPopup.popupScale, 25.0f);

    // The two scales multiply. An editor scale of 0.5 gave 25, and a font scale of 1.4 makes that
    // 35, so setting one must not discard the other.
    browser->setBrowserScale (1.4f);
    EXPECT_FLOAT_EQ (browser->library.sortPopup.popupScale, 35.0f);
    EXPECT_FLOAT_EQ (browser->saveMenu.authorAutoFill.popup.popupScale, 35.0f);
}

//==============================================================================
// The instrument's own browser over its own processor: what the user chose outlives the plug-in.
namespace
{
// Uses the real processor with its own patch manager instead of the prepared library, so what is
// remembered has to pass through the plug-in's own storage.
class ProductPatchBrowserTest : public ::testing::Test
{
public:
    ProductPatchBrowserTest() { parent.setBounds (0, 0, 1600, 1000); }

    std::unique_ptr<osmira::components::PatchBrowser> openBrowser (PluginProcessor& processor)
    {
        // The browser works on the processor's patch manager, so the processor has to outlive it.
        // The tests declare the processor first, which makes it the last to be destroyed.
        auto browser = std::make_unique<osmira::components::PatchBrowser> (processor.getPatchManager());
        parent.addAndMakeVisible (*browser);
        browser->setBounds (parent.getLocalBounds());
        return browser;
    }

    // One data home lasts for the whole test. Processors created one after another therefore find
    // the settings and patches the earlier one stored.
    ScopedTestHome home;
    juce::Component parent;
};
} // namespace

TEST_F (ProductPatchBrowserTest, OkAndHideIsRememberedWhenThePlugInIsOpenedAgain)
{
    // Declared outside the inner block, since the second session loads the file that the first one
    // wrote.
    juce::File file;
    {
        // The block is the first session. At its end the browser closes, then the processor, as
        // when a host removes the plug-in.
        PluginProcessor processor;
        auto& manager = processor.getPatchManager();
        const auto folder = manager.getFolders().user;
        folder.createDirectory();
        ASSERT_TRUE (manager.savePatch (juce::ValueTree ("metadata", {{"name", "Mine"}, {"collection", "User"}}), folder.getFullPathName(), false));
        file = folder.getChildFile ("Mine.xml");
        manager.rescanLibrary();
        ASSERT_TRUE (manager.loadPatchFile (file.getFullPathName()));

        auto browser = openBrowser (processor);
        browser->doQuickSave();
        ASSERT_EQ (topAlertText (browser->getAlertManager()),
                   "WARNING: This action will overwrite the currently selected patch. Do you want to continue?\n"
                   "Select OK & Hide to not show this message again when this plugin is reopened.");
        ASSERT_TRUE (clickAlertButton (browser->getAlertManager(), "OK & Hide"));
    }

    // The plug-in opened again: the quick save writes at once.
    PluginProcessor processor;
    auto& manager = processor.getPatchManager();
    ASSERT_TRUE (manager.loadPatchFile (file.getFullPathName()));
    auto browser = openBrowser (processor);
    auto& parameters = processor.getParameters();
    auto* volume = parameters.getParameter ("MasterVolume");
    ASSERT_NE (volume, nullptr);
    // Reads the saved volume from the file on each call, in the parameter's own units. -1 means
    // that the file, its parameter data or the parameter is missing.
    const auto stored = [&file] {
        const auto xml = juce::parseXML (file);
        const auto* data = xml != nullptr ? xml->getChildByName ("parameter_data") : nullptr;
        const auto* parameter = data != nullptr ? data->getChildByAttribute ("id", "MasterVolume") : nullptr;
        return parameter != nullptr ? (float) parameter->getDoubleAttribute ("value") : -1.0f;
    };
    // Picks a volume that differs from the saved one. If the file already holds about what 0.3
    // converts to, within 0.05, then 0.7 is used, so an unchanged file cannot pass the final
    // check.
    const auto newVolume = std::abs (stored() - volume->convertFrom0to1 (0.3f)) > 0.05f ? 0.3f : 0.7f;
    volume->setValueNotifyingHost (newVolume);
    // The parameter state copies parameter changes into its tree with a delay, so the value is
    // also set there directly. The quick save then finds the new volume without waiting.
    parameters.getValueTreeState().getParameterAsValue ("MasterVolume").setValue (volume->convertFrom0to1 (newVolume));

    browser->doQuickSave();
    EXPECT_EQ (browser->getAlertManager().getNumAlerts(), 0) << topAlertText (browser->getAlertManager());
    // Both sides are in the parameter's own units, so the normalised volume is converted before it
    // is compared with the file.
    EXPECT_NEAR (stored(), volume->convertFrom0to1 (newVolume), 1.0e-4f) << "written without asking";
}

//==============================================================================
namespace
{
/** A player's first start: a fresh data home without a user patch folder, the instrument's own
    processor and patch browser. */
class FreshInstallBrowserTest : public ::testing::Test
{
protected:
    juce::String alertText() { return topAlertText (browser.getAlertManager()); }

    // Member order matters here: the data home must be in place before the processor looks for its
    // folders, and the browser needs the processor. They are destroyed in reverse order.
    ScopedTestHome home;
    ScopedDesktopFakes desktop;
    PluginProcessor processor;
    osmira::components::PatchBrowser browser { processor.getPatchManager() };
    // Only the path is taken. The tests depend on the folder not existing yet, and they assert
    // that first.
    const juce::File userFolder = osmira::getDataFolders().getUserPatchFolder();
};
} // namespace

TEST_F (FreshInstallBrowserTest, TheFirstSaveMakesTheUserPatchFolderAndSucceedsInOneStep)
{
    ASSERT_FALSE (userFolder.exists());
    auto& saveMenu = browser.saveMenu;
    ASSERT_EQ (juce::File (saveMenu.saveDirectory), userFolder) << "the user patch folder is where a save goes first";

    saveMenu.metadataTree.setProperty ("name", "My First", nullptr);
    int chooserRequests = 0;
    // The player accepts the file the save chooser proposes: the patch's name in the save location.
    browser.chooserOverride = [&]
    {
        // One request and no alert are what "one step" means: a missing folder must cause neither
        // a refusal nor a second try.
        ++chooserRequests;
        return juce::File (saveMenu.saveDirectory).getChildFile ("My First.xml");
    };
    browser.doSaveAs();

    EXPECT_EQ (alertText(), "");
    EXPECT_EQ (chooserRequests, 1);
    const auto saved = userFolder.getChildFile ("My First.xml");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_EQ (processor.getPatchManager().getCurrentPatchFile(), saved);
    EXPECT_TRUE (browser.findLibraryEntry (saved.getFullPathName()).isValid()) << "the browser lists the new patch";
}

TEST_F (FreshInstallBrowserTest, TheFirstImportMakesTheUserPatchFolder)
{
    ASSERT_FALSE (userFolder.exists());
    const auto file = writeCollectionFile (home.getFolder().getChildFile ("In/Shared.hvosCol"), "Shared", { makePatch ("Gift", "Shared") });

    // The answer has to be ready before the click, because the import button asks for its file
    // through the desktop chooser.
    desktop.injectChooserResult ({ file });
    browser.directoryMenu.importExportMenu.importButton.triggerClick();
    const auto imported = userFolder.getChildFile ("Gift.xml");
    // The import runs on after the click, so the test waits up to 10 seconds. An error alert also
    // ends the wait and is printed, which makes a failure quick and readable.
    ASSERT_TRUE (pumpUntil ([&] { return imported.existsAsFile() || alertText().startsWith ("ERROR"); }, 10000)) << alertText();

    EXPECT_TRUE (imported.existsAsFile()) << alertText();
}

//==============================================================================
namespace
{
/** The browser's patch column as names. */
juce::StringArray listedInBrowser (osmira::testing::BrowserFixture::TestBrowser& browser)
{
    return osmira::testing::BrowserFixture::rowTexts (browser.library.patchList);
}

/** Closes and opens the browser, as the header's Browse button does. */
void reopen (osmira::testing::BrowserFixture::TestBrowser& browser)
{
    // Hidden first because setVisible does nothing on a component that already has that state; the
    // browser would not notice an opening.
    browser.setVisible (false);
    browser.setVisible (true);
}
} // namespace

TEST_F (PatchBrowserTest, PatchesAddedChangedOrRemovedOnDiskAppearWhenTheBrowserOpensWithoutRefresh)
{
    // An update may still be running from the start. Waiting for it makes sure the files written
    // below are found by reopening and not by that earlier pass.
    ASSERT_TRUE (pumpUntil ([&] { return ! patchManager->isUpdatingLibrary(); }));
    const auto rescansBefore = library->rescans.load();

    // Copied in by the user, and a new factory patch (an update of the installation).
    const auto copied = writeTestPatch ({ "Copied In", "User", "Lead", "Lead,", "Bright,", false, 0, true });
    writeTestPatch ({ "New Factory", "Factory", "Pads", "Pad,", "Warm,", false, 0, false });
    ASSERT_TRUE (folders.user.getChildFile ("Lead.xml").deleteFile());

    reopen (*browser);
    // Waits for one patch to be added in each folder and for one to be removed, since the update
    // runs in the background and the list follows later.
    ASSERT_TRUE (pumpUntil ([&] { return listedInBrowser (*browser).contains ("Copied In") && listedInBrowser (*browser).contains ("New Factory")
                                         && ! listedInBrowser (*browser).contains ("Lead"); }))
        << listedInBrowser (*browser).joinIntoString (", ");

    EXPECT_TRUE (entryNamed ("Copied In").isValid());
    EXPECT_TRUE (entryNamed ("New Factory").isValid());
    EXPECT_FALSE (entryNamed ("Lead").isValid());
    // The rescan counter stands still, so the changes came in through the update that opening
    // starts and not through a full rescan.
    EXPECT_EQ (library->rescans.load(), rescansBefore) << "no manual refresh";

    // A patch changed on disk: the open browser follows when the update has found it.
    auto changed = makePatch ("Copied In", "Renamed Elsewhere");
    halvane::ptb::PatchFile::write (changed, copied);
    reopen (*browser);
    // The file keeps its name and only its content changes, so the update has to notice more than
    // files that come and go.
    ASSERT_TRUE (pumpUntil ([&] { return BrowserFixture::rowTexts (browser->library.collectionList).contains ("Renamed Elsewhere"); }));
    EXPECT_EQ (entryNamed ("Copied In")["collection"].toString(), "Renamed Elsewhere");
}

TEST_F (PatchBrowserTest, FactoryDataThatAppearsAfterTheStartIsListedWhenTheBrowserOpens)
{
    // A copy-install: the factory data is found only after the instrument started.
    const auto away = home.getFolder().getChildFile ("Not Yet Installed");
    // Moving the folder away and back gives the same path first without and then with its patches,
    // as when the data is installed late.
    ASSERT_TRUE (folders.factory.moveFileTo (away));
    patchManager->rescanLibrary();
    browser->library.reloadLibraryAndSelectAll();
    // Confirms that the factory patches are really gone from the list, so that finding them later
    // is due to the reopening.
    EXPECT_FALSE (listedInBrowser (*browser).contains ("Pads Warm"));

    ASSERT_TRUE (away.moveFileTo (folders.factory));
    reopen (*browser);

    ASSERT_TRUE (pumpUntil ([&] { return listedInBrowser (*browser).contains ("Pads Warm") && listedInBrowser (*browser).contains ("Bass 10"); }))
        << listedInBrowser (*browser).joinIntoString (", ");
}

//==============================================================================
namespace
{
/** The factory folder is factory data here but writable, so only the program's own rule keeps its
    files as they are: every change asked of a factory patch must leave its bytes alone and say why. */
class FactoryPatchTest : public BrowserFixture
{
public:
    // The argument makes the fixture treat its factory folder as factory data, which the other
    // browser tests do not do.
    FactoryPatchTest() : BrowserFixture (true) { browser = makeBrowser(); }

    juce::String alertText() { return topAlertText (browser->getAlertManager()); }

    /** Every file of the factory folder with its checksum. */
    std::map<juce::String, juce::String> factoryFiles() { return hostile::fingerprint (folders.factory); }

    void closeAlerts()
    {
        // Goes on until no alert with a Close button is left, because one refusal may leave more
        // than one. Pumping lets the closed alert go before the next is looked for.
        while (clickAlertButton (browser->getAlertManager(), "Close"))
            pump();
    }

    std::unique_ptr<TestBrowser> browser;
};
} // namespace

TEST_F (FactoryPatchTest, QuickSaveSaysWhyAndOpensTheSaveDialogForACopy)
{
    loadPatchNamed ("Bass 10");
    const auto before = factoryFiles();
    // The changed sound makes any write visible in the checksums.
    parameterTree.getParameter ("Plain")->setValueNotifyingHost (0.9f);
    ASSERT_FALSE (browser->isSaveMenuVisible());

    browser->doQuickSave();

    EXPECT_EQ (alertText(), "WARNING: " + halvane::ptb::PatchBrowserTexts::factoryQuickSave ("Bass 10"));
    EXPECT_TRUE (browser->isSaveMenuVisible()) << "the save dialog is open for a patch of the user's own";
    EXPECT_TRUE (alertText().contains ("read-only"));
    closeAlerts();
    EXPECT_EQ (factoryFiles(), before);

    // Without the question, and below the browser, the factory file is never written either.
    browser->handleQuickSaveConfirmation ("OK");
    EXPECT_FALSE (patchManager->savePatchToFile (browser->saveMenu.metadataTree, juce::File (pathOf ("Bass 10")), true));
    EXPECT_FALSE (patchManager->savePatch (browser->saveMenu.metadataTree, folders.factory.getFullPathName(), false));
    closeAlerts();
    EXPECT_EQ (factoryFiles(), before);
}

TEST_F (FactoryPatchTest, RenameDeleteAndMarksAreRefusedWithTheReason)
{
    const auto before = factoryFiles();
    auto& list = browser->library.patchList;
    // The popup rename and the delete act on the selected patch, so "bass 2" is selected before
    // the table runs.
    library->setSelected (pathOf ("bass 2"), true);
    pump();

    // One refused action, its label for failure messages and the text the player must see. The
    // actions share one browser, so each must leave it usable for the next.
    struct Case
    {
        const char* action;
        std::function<void()> run;
        juce::String expected;
    };

    const Case cases[] {
        {"rename from the popup", [&] { list.showRenamePatchDialog(); }, halvane::ptb::PatchBrowserTexts::factoryRename ("bass 2")},
        {"rename by path",
         [&] { browser->renameLibraryPatch (pathOf ("bass 2"), folders.factory.getChildFile ("Renamed.xml").getFullPathName()); },
         halvane::ptb::PatchBrowserTexts::factoryRename ("bass 2")},
        {"delete", [&] { list.deleteSelectedPatch(); }, halvane::ptb::PatchBrowserTexts::factoryDelete ("bass 2")},
        {"favourite", [&] { browser->setPatchFavState (false, entryNamed ("Pads Warm")); },
         halvane::ptb::PatchBrowserTexts::factoryMark ("Pads Warm")},
        {"alpha", [&] { browser->setPatchAlphaState (-1, entryNamed ("Bass 10")); }, halvane::ptb::PatchBrowserTexts::factoryMark ("Bass 10")},
        {"collection rename", [&] { browser->renameMetadataValue ("Mine", "Factory"); },
         halvane::ptb::PatchBrowserTexts::factoryCollection ("Factory", "it keeps its name.")},
        {"collection delete", [&] { halvane::ptb::CollectionRemover::askAndRemove (&browser->getAlertManager(), library, "Factory", {}); },
         halvane::ptb::PatchBrowserTexts::factoryCollection ("Factory", "it cannot be moved to the trash.")},
        {"collection export into the factory folder",
         [&]
         {
             // The export asks where to write, so the chooser's answer is prepared first. It
             // points into the factory folder, and the refusal names that folder, not the file.
             desktop.injectChooserResult ({folders.factory.getChildFile ("Mine.hvosCol")});
             browser->directoryMenu.importExportMenu.exportCollectionNamed ("User");
         },
         halvane::ptb::PatchBrowserTexts::factorySaveLocation (folders.factory.getFullPathName())},
    };

    for (const auto& c : cases)
    {
        c.run();
        pump();
        EXPECT_EQ (alertText(), "WARNING: " + c.expected) << c.action;
        // The refusal must come instead of the dialog that asks for a new name, so no alert with a
        // text box may be on top.
        EXPECT_EQ (dynamic_cast<halvane::gui::AlertWithTextbox*> (findTopAlert (browser->getAlertManager())), nullptr) << c.action;
        closeAlerts();
        EXPECT_EQ (factoryFiles(), before) << c.action;
    }

    EXPECT_TRUE (entryNamed ("bass 2").isValid());
    // "Pads Warm" starts as a favourite and the case asked to switch it off, so a mark that is
    // still on shows the refusal reached the library.
    EXPECT_TRUE ((bool) entryNamed ("Pads Warm")["favourite"]) << "the library keeps what the file says";
    EXPECT_TRUE ((bool) list.findRowByPath (pathOf ("Pads Warm"))["favourite"]) << "the row's heart goes back";
    // "Bass 10" carries the alpha mark 1 from the start; the case tried to remove it with -1.
    EXPECT_EQ ((int) entryNamed ("Bass 10")["alpha"], 1);
    EXPECT_EQ (entryNamed ("Lead")["collection"].toString(), "User") << "user patches are not touched either";
}

TEST_F (FactoryPatchTest, NothingIsSavedIntoAFactoryFolder)
{
    const auto before = factoryFiles();
    browser->saveMenu.metadataTree.setProperty ("name", "Brand New", nullptr);
    browser->saveMenu.metadataTree.setProperty ("collection", "User", nullptr);

    // First the way through the chooser, then the one through the dialog's own folder below. Both
    // must end in the same refusal, because either could lead into the factory folder.
    browser->handleSaveAsFileChosen (folders.factory.getChildFile ("Brand New.xml"));
    EXPECT_EQ (alertText(), "WARNING: " + halvane::ptb::PatchBrowserTexts::factorySaveLocation (folders.factory.getFullPathName()));
    closeAlerts();

    browser->saveMenu.setSaveDirectory (folders.factory.getFullPathName());
    browser->doSaveAs();
    EXPECT_EQ (alertText(), "WARNING: " + halvane::ptb::PatchBrowserTexts::factorySaveLocation (folders.factory.getFullPathName()));
    closeAlerts();

    // Checksums of the whole folder are compared, which would show an added file as well as a
    // changed one.
    EXPECT_EQ (factoryFiles(), before);
}
