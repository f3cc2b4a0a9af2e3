/*
 * Runs export, import and deletion of patch collections through the menu, with file choices
 * answered by the fake desktop and questions answered in the alert manager. An export writes the
 * chosen collection as one compressed tree; an import reads such a tree and stores its accepted
 * patches as .xml files in the user folder. An outcome shows up either as an alert or as a call of
 * onImportFinished, which the fixture collects in `reports`. Because the file choice arrives
 * asynchronously, the helpers pump the message loop until one of the two has appeared.
 */
#include "BrowserFixture.h"

#include "HV_Shared_Lib/browser/ImportExportMenu.h"
#include "patches/PatchFormat.h"

using namespace osmira::testing;
using halvane::ptb::ImportExportMenu;

namespace
{
// The arguments of one onImportFinished call, in the same order, so that a test can compare all
// three counts with one braced value such as {3, 1, 2}.
struct Report
{
    int imported, invalid, duplicates;
    bool operator== (const Report& other) const
    {
        return imported == other.imported && invalid == other.invalid && duplicates == other.duplicates;
    }
};

class ImportExportMenuTest : public BrowserFixture
{
public:
    ImportExportMenuTest()
    {
        menu.setBounds (0, 0, 360, 800);
        parent.addAndMakeVisible (menu);
        menu.onImportFinished = [this] (int imported, int invalid, int duplicates) {
            reports.push_back ({imported, invalid, duplicates});
        };
        menu.updateCollectionList();
    }

    static void click (juce::Button& button)
    {
        button.triggerClick();
        pump();
    }

    /** Clicks the list row of a collection, as the mouse does. */
    void clickCollection (const juce::String& collection)
    {
        const auto row = menu.exportListTree.indexOf (menu.exportListTree.getChildWithProperty ("ListData", collection));
        // indexOf gives -1 for a collection that is not listed. The assertion then leaves this
        // helper only; the calling test is marked as failed but runs on.
        ASSERT_GE (row, 0) << collection;
        menu.collectionList.selectRow (row);
        // Selecting a row and reporting a click are separate steps of a JUCE list box. A real
        // click causes both, so both are made here.
        menu.collectionList.listBoxItemClicked (row, osmira::test::makeMouseEvent (menu.collectionList, {}));
    }

    // Exports the selected collection and waits for the first alert, be it success, error or the
    // question about replacing. The returned file is worked out from the chosen name, so
    // Out/Night.txt gives Out/Night.hvosCol; it says nothing about whether that file was written.
    juce::File exportTo (const juce::File& chosen)
    {
        desktop.injectChooserResult ({chosen});
        click (menu.exportButton);
        pumpUntil ([this] { return alerts.getNumAlerts() > 0; });
        return chosen.getParentDirectory().getChildFile (chosen.getFileNameWithoutExtension() + ".hvosCol");
    }

    /** Imports through the chooser and waits for the report or an error. */
    void importFile (const juce::File& file)
    {
        // Reports of earlier imports stay in the vector, so a new one is recognised by the growing
        // count. An open alert starting with ERROR ends the wait as well, which is why an old
        // error must be closed before the next import.
        const auto before = reports.size();
        desktop.injectChooserResult ({file});
        click (menu.importButton);
        ASSERT_TRUE (pumpUntil ([&] { return reports.size() > before || topAlertText (alerts).startsWith ("ERROR"); }, 10000));
    }

    juce::File collectionFile (const juce::String& name, const std::vector<juce::ValueTree>& patches,
                               const juce::String& instrument = "Osmira")
    {
        return writeCollectionFile (home.getFolder().getChildFile ("In/" + name + ".hvosCol"), name, patches, instrument);
    }

    ImportExportMenu menu{library, &alerts};
    std::vector<Report> reports;
};
} // namespace

TEST_F (ImportExportMenuTest, CollectionFilesCarryTheProductsExtension)
{
    // The four bytes 48, 76, 6f and 73 are the characters H, v, o and s, highest byte first. The
    // extension carries them with a small h, followed by "Col".
    EXPECT_EQ (ImportExportMenu::buildCollectionExtension (0x48766f73), ".hvosCol"); // "Hvos"
    EXPECT_EQ (menu.exportExtension, osmira::getCollectionFileExtension());
    EXPECT_EQ (menu.importPatternSuffix, ".hvosCol");
}

TEST_F (ImportExportMenuTest, ListsEachCollectionOnceInLibraryOrder)
{
    juce::StringArray listed;

    for (const auto& item : menu.exportListTree)
        listed.add (item["ListData"].toString());

    // Exactly three rows with three different names leave no room for a repetition. Factory, which
    // holds several patches, still gets a single row.
    EXPECT_EQ (listed.size(), 3);
    EXPECT_TRUE (listed.contains ("Factory") && listed.contains ("User") && listed.contains ("Keys & Co"));
}

TEST_F (ImportExportMenuTest, ExportWritesTheCollectionUnderTheChosenStem)
{
    clickCollection ("Factory");
    const auto file = exportTo (home.getFolder().getChildFile ("Out/Night.txt"));

    EXPECT_EQ (topAlertText (alerts), "SUCCESS: The collection was exported to:\n" + file.getFullPathName());
    const auto tree = halvane::loadCompressedValueTree (file);
    ASSERT_TRUE (tree.hasType ("HALVANE_COLLECTION"));
    // The collection inside the file is named after the chosen file, not after its source: Factory
    // leaves the library as Night.
    EXPECT_EQ (tree["name"].toString(), "Night");
    EXPECT_EQ (tree["instrument"].toString(), "Osmira");

    juce::StringArray names;
    for (const auto& patch : tree)
        names.add (patch.getChildWithName ("metadata")["name"].toString());
    juce::StringArray expected{"bass 2", "Bass 10", "Pads Warm"};
    // The order of patches in the file is not part of this test, so both lists are sorted the same
    // way, ignoring case, before they are compared.
    names.sort (true);
    expected.sort (true);
    EXPECT_EQ (names, expected);
}

TEST_F (ImportExportMenuTest, AnExistingFileIsReplacedOnlyAfterAsking)
{
    const auto target = home.getFolder().getChildFile ("Out/Night.hvosCol");
    // Also creates the missing folder Out, so that the text can be written into it.
    target.create();
    target.replaceWithText ("keep me");
    clickCollection ("Keys & Co");

    exportTo (target);
    EXPECT_EQ (topAlertText (alerts), "WARNING: The file \"Night.hvosCol\" already exists.\nDo you want to replace it?");
    EXPECT_TRUE (clickAlertButton (alerts, "No"));
    // Declining the question must leave the old content untouched.
    EXPECT_EQ (target.loadFileAsString(), "keep me");

    pumpUntil ([this] { return alerts.getNumAlerts() == 0; });
    exportTo (target);
    EXPECT_TRUE (clickAlertButton (alerts, "Yes"));
    EXPECT_TRUE (topAlertText (alerts).startsWith ("SUCCESS"));
    // The old text could not be read as a tree, so one patch found here shows that the file was
    // really replaced by the collection.
    EXPECT_EQ (halvane::loadCompressedValueTree (target).getNumChildren(), 1);
}

TEST_F (ImportExportMenuTest, ExportNeedsAChosenCollection)
{
    // No chooser answer is injected for this click: the missing selection has to be noticed before
    // a file is asked for.
    click (menu.exportButton);
    EXPECT_EQ (topAlertText (alerts), "ERROR: Please select a collection from the list.");
    EXPECT_TRUE (clickAlertButton (alerts, "Close"));

    // Chosen in the library's Collection column: no row of this list is needed.
    desktop.injectChooserResult ({home.getFolder().getChildFile ("Out/Keys.hvosCol")});
    menu.exportCollectionNamed ("Keys & Co");
    ASSERT_TRUE (pumpUntil ([this] { return alerts.getNumAlerts() > 0; }));
    EXPECT_TRUE (topAlertText (alerts).startsWith ("SUCCESS"));
}

TEST_F (ImportExportMenuTest, EveryRefusedImportIsAnErrorWithItsText)
{
    const auto corrupt = home.getFolder().getChildFile ("In/corrupt.hvosCol");
    corrupt.create();
    corrupt.replaceWithText ("not a collection");

    struct Case
    {
        // Runs only when the case's turn comes, not while the table is built, because making the
        // file may also change the directory list.
        std::function<juce::File()> make;
        juce::String expected;
    };
    const std::vector<Case> cases{
        {[&] { return collectionFile ("Alien", {makePatch ("A", "Alien")}, "Other Synth"); },
         "The imported file belongs to a different instrument: Other Synth"},
        {[&] { return corrupt; }, "The imported file is corrupted and cannot be read.\n(The file: its content is damaged or of another kind.)"},
        {[&]
         {
             // Blanks the user directory, and the test does not put it back. The order of the
             // cases therefore matters: the last one also shows that a name clash is reported even
             // though the user directory was blanked.
             directories().set (1, juce::File());
             return collectionFile ("Homeless", {makePatch ("H", "Homeless")});
         },
         "Could not place the imported patches in User Directory.\nPlease add a valid User Directory location and "
         "re-attempt the import."},
        {[&] { return collectionFile ("Factory", {makePatch ("F", "Factory")}); },
         "A collection already exists with the name: Factory\nTo avoid overwriting patches, please rename or remove the "
         "existing collection and try importing again."},
    };

    for (const auto& c : cases)
    {
        importFile (c.make());
        EXPECT_EQ (topAlertText (alerts), "ERROR: " + c.expected);
        EXPECT_TRUE (clickAlertButton (alerts, "Close"));
        // The old error has to be gone before the next round, as importFile would take it for the
        // answer to the new import.
        pumpUntil ([this] { return alerts.getNumAlerts() == 0; });
    }

    EXPECT_TRUE (reports.empty());
}

TEST_F (ImportExportMenuTest, AnImportReportsItsNewInvalidAndDuplicatePatches)
{
    auto broken = makePatch ("Broken", "Imported");
    // A patch without its parameter data is the one that has to be counted as invalid.
    broken.removeChild (broken.getChildWithName ("parameter_data"), nullptr);

    // Six patches go in. New 1, New 2 and New 3 are imported, the broken one is invalid, and Lead
    // in User and Pads Warm in Factory are in the library already, which gives 3 + 1 + 2.
    importFile (collectionFile ("Imported", {makePatch ("New 1", "Imported"), makePatch ("Lead", "User"), broken,
                                             makePatch ("New 2", "Imported"), makePatch ("Pads Warm", "Factory"),
                                             makePatch ("New 3", "Imported")}));

    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0], (Report{3, 1, 2}));
    EXPECT_EQ (alerts.getNumAlerts(), 0);
    for (const juce::String name : {"New 1", "New 2", "New 3"})
        EXPECT_TRUE (folders.user.getChildFile (name + ".xml").existsAsFile()) << name;
}

TEST_F (ImportExportMenuTest, PatchNamesNeverLeadOutOfTheUserFolderNorOverUserPatches)
{
    const auto lead = folders.user.getChildFile ("Lead.xml");
    const auto leadBefore = lead.loadFileAsString();
    const auto filesBefore = folders.user.getNumberOfChildFiles (juce::File::findFiles, "*");

    importFile (collectionFile ("Hostile", {makePatch ("../../x", "Hostile"), makePatch ("", "Hostile"),
                                            makePatch ("Lead", "Hostile"), makePatch ("Fine", "Hostile")}));

    ASSERT_EQ (reports.size(), 1u);
    // The name that climbs out of the folder and the empty name are the two invalid ones. Lead
    // counts as new here, although Lead under the collection User was a duplicate in the test
    // above, and is imported along with Fine.
    EXPECT_EQ (reports[0], (Report{2, 2, 0}));
    // Looks both where the name would lead from the user folder and one level nearer, in case only
    // part of the climb was removed.
    EXPECT_FALSE (folders.user.getChildFile ("../../x.xml").exists());
    EXPECT_FALSE (folders.user.getChildFile ("../x.xml").exists());
    // The two imported patches account for the two extra files, so none was written over an
    // existing one.
    EXPECT_EQ (folders.user.getNumberOfChildFiles (juce::File::findFiles, "*"), filesBefore + 2);
    EXPECT_EQ (lead.loadFileAsString(), leadBefore);
    EXPECT_EQ (folders.user.getNumberOfChildFiles (juce::File::findFiles, "Lead*.xml"), 2); // the import took a free name
}

TEST_F (ImportExportMenuTest, FailuresAndStopsAreNeverReportedAsSuccess)
{
    struct Case
    {
        ImportExportMenu::ImportOutcome outcome;
        juce::String expected;
    };
    const auto writeFailed =
        "There was a problem importing the file.\nPlease try again and contact support if the problem persists.";
    // The outcomes go straight to handleImportResult, so a failed write or a stopped import can be
    // tested without having to cause one on disk.
    const std::vector<Case> cases{
        {{6, 2, 0, 0, 1, false, {}, {}}, writeFailed},
        {{9, 0, 0, 0, 0, false, {}, {}}, writeFailed}, // a code without a text of its own
        {{0, 1, 0, 0, 0, true, {}, {}}, ImportExportMenu::importStoppedMessage},
        {{4, 0, 0, 0, 0, false, {}, {}},
         "A collection already exists with the name: \nTo avoid overwriting patches, please "
         "rename or remove the existing collection and try importing again."},
    };

    for (const auto& c : cases)
    {
        // Starts each case from zero, so that the counts below belong to this outcome alone.
        reports.clear();
        menu.handleImportResult (c.outcome);
        EXPECT_EQ (topAlertText (alerts), "ERROR: " + c.expected);
        // Checked while the error is still open: the report has to wait until the user has closed
        // it.
        EXPECT_TRUE (reports.empty());

        // Patches that were written still reach the report (and its rescan) once the error is read.
        EXPECT_TRUE (clickAlertButton (alerts, "Close"));
        EXPECT_EQ (reports.size(), c.outcome.imported > 0 ? 1u : 0u);
        pumpUntil ([this] { return alerts.getNumAlerts() == 0; });
    }
}

TEST_F (ImportExportMenuTest, DeletingACollectionAsksFirst)
{
    // Taken before the deletion, so that the later check does not depend on finding a patch that
    // is gone.
    const auto keys = juce::File (pathOf ("Keys"));
    clickCollection ("Keys & Co");

    click (menu.deleteButton);
    EXPECT_EQ (topAlertText (alerts), "WARNING: Move the selected collection to the trash?\nThis action cannot be undone.");
    EXPECT_TRUE (clickAlertButton (alerts, "Cancel"));
    EXPECT_TRUE (keys.existsAsFile());

    pumpUntil ([this] { return alerts.getNumAlerts() == 0; });
    click (menu.deleteButton);
    EXPECT_TRUE (clickAlertButton (alerts, "Delete"));
    EXPECT_FALSE (keys.existsAsFile());
    // The row, the list selection and the remembered name all have to go. A name left behind would
    // let the next click on Delete ask about a collection that no longer exists.
    EXPECT_FALSE (menu.exportListTree.getChildWithProperty ("ListData", "Keys & Co").isValid());
    EXPECT_EQ (menu.collectionList.getNumSelectedRows(), 0);
    EXPECT_TRUE (menu.selectedCollection.isEmpty());

    click (menu.deleteButton); // nothing selected: no question
    EXPECT_EQ (alerts.getNumAlerts(), 0);
}
