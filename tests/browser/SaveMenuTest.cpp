/*
 * Works a save dialog as a user would, by typing, choosing rows, adding tags and taking
 * suggestions, and checks that its metadata tree agrees with what the page shows. Data also runs
 * the other way: a patch selected in the library, or handed over directly, fills the fields and
 * lists. The view state belongs to the fixture and outlives a dialog, which lets a second dialog
 * restore the first one's input. Text changes arrive through the message loop, so tests pump
 * before they read the tree.
 */
#include "BrowserFixture.h"

#include "HV_Shared_Lib/browser/SaveMenu.h"

using namespace osmira::testing;
using halvane::ptb::SaveMenu;
using halvane::ptb::SaveMenu_List;

namespace
{
class SaveMenuTest : public BrowserFixture
{
public:
    // Dialogs made in one test share the fixture's view state, so a later one starts with the
    // input of an earlier one. The caller owns the dialog; the parent only shows it, and a
    // destroyed component takes itself out of its parent.
    std::unique_ptr<SaveMenu> makeDialog()
    {
        auto dialog = std::make_unique<SaveMenu> (viewState, *patchManager, &alerts);
        dialog->setBounds (0, 0, 1000, 600);
        parent.addAndMakeVisible (*dialog);
        return dialog;
    }

    /** Text editors report changes asynchronously, as typing does. */
    static void type (juce::TextEditor& editor, const juce::String& text)
    {
        // The flag asks the editor to notify its listeners. Without it the text would change on
        // screen but the metadata tree would not follow.
        editor.setText (text, true);
        pump();
    }

    /** Clicks a row as the mouse does: a single-choice list replaces, a multiple-choice list toggles. */
    static void click (SaveMenu_List& list, int row)
    {
        if (list.isMultiSelect())
            list.flipRowSelection (row);
        else
            list.selectRow (row);
    }

    // Collects the tags the tree keeps under numbered properties, such as "types0" to "types9".
    // Ten is also the most types the dialog lets a user select. Unused numbers read as empty
    // strings and are dropped, and the rest keep their order.
    juce::StringArray tagsOf (SaveMenu& dialog, const juce::String& prefix)
    {
        juce::StringArray tags;

        for (int i = 0; i < 10; ++i)
            tags.add (dialog.metadataTree[juce::Identifier (prefix + juce::String (i))].toString());

        tags.removeEmptyStrings();
        return tags;
    }

    // Takes the folder and the collection separately, so a test can put a patch of the "User"
    // collection into the factory folder. The library learns of the file only at the next rescan.
    void writeAuthoredPatch (const juce::File& folder, const juce::String& name, const juce::String& collection,
                             const juce::String& author)
    {
        auto patch = makePatch (name, collection);
        patch.getChildWithName ("metadata").setProperty ("author", author, nullptr);
        writePatch (folder, name, patch);
    }
};

// One text field with its limit: a function that picks the editor out of a dialog, the tree
// property it writes to, and the longest text it keeps. Lambdas without captures convert to the
// plain function pointer.
struct LimitCase
{
    juce::TextEditor* (*bar) (SaveMenu&);
    const char* property;
    int limit;
};
} // namespace

TEST_F (SaveMenuTest, TextFieldsCutTheirInputAtTheirLimits)
{
    auto dialog = makeDialog();
    const std::vector<LimitCase> cases{
        {[] (SaveMenu& d) -> juce::TextEditor* { return &d.nameBar; }, "name", 50},
        {[] (SaveMenu& d) -> juce::TextEditor* { return &d.authorBar; }, "author", 30},
        {[] (SaveMenu& d) -> juce::TextEditor* { return &d.notesBar; }, "notes", 200},
    };

    for (const auto& c : cases)
    {
        // Makes the input 20 characters longer than the limit in each case: for 50 it is 50 / 10 +
        // 2 = 7 repeats, 70 characters; for 200 it is 22 repeats, 220 characters.
        const auto typed = juce::String::repeatedString ("abcdefghij", c.limit / 10 + 2);
        type (*c.bar (*dialog), typed);

        EXPECT_EQ (c.bar (*dialog)->getText(), typed.substring (0, c.limit)) << c.property;
        EXPECT_EQ (dialog->metadataTree[c.property].toString(), typed.substring (0, c.limit)) << c.property;
    }
}

TEST_F (SaveMenuTest, NewTagsAreCheckedKeptAsTypedAndSelected)
{
    auto dialog = makeDialog();
    auto& field = dialog->addTagFields[1]; // Category
    // The count before any input; refused and duplicate tags must leave it unchanged.
    const auto rows = dialog->categoryList.getNumRows();

    // One input is blank throughout, the other holds a comma. Patch files end a tag with a comma,
    // as in "AAA,", so a tag cannot contain one.
    for (const juce::String refused : {"   ", "a,b"})
    {
        type (field.textBar, refused);
        EXPECT_TRUE (field.addButton.isEnabled()); // blanks count as text
        dialog->addNewTag (field, dialog->categoryList);

        EXPECT_EQ (topAlertText (alerts),
                   "WARNING: Invalid tag name. Please do not use commas or exclusively whitespace characters");
        // Closing the alert also matters further down, where the duplicate tag is expected to
        // leave no alert at all.
        EXPECT_TRUE (clickAlertButton (alerts, "Close"));
        EXPECT_EQ (field.textBar.getText(), refused);
        EXPECT_EQ (dialog->categoryList.getNumRows(), rows);
    }

    // A duplicate is turned away silently: no new row and no alert, and the text stays in the
    // field.
    type (field.textBar, "Bass"); // listed already
    dialog->addNewTag (field, dialog->categoryList);
    EXPECT_EQ (dialog->categoryList.getNumRows(), rows);
    EXPECT_EQ (field.textBar.getText(), "Bass");
    EXPECT_EQ (alerts.getNumAlerts(), 0);

    // Blanks around other characters are allowed and kept, so the tag is stored as " x " with both
    // spaces.
    type (field.textBar, " x ");
    dialog->addNewTag (field, dialog->categoryList);
    pump();
    // Row 0 is the "NO TAG" row, so a real tag is found at 1 or later.
    ASSERT_GE (rowOf (dialog->categoryList, " x "), 1);
    EXPECT_TRUE (dialog->categoryList.isRowSelected (rowOf (dialog->categoryList, " x ")));
    EXPECT_EQ (dialog->metadataTree["category"].toString(), " x ");
    EXPECT_TRUE (field.textBar.isEmpty);
    EXPECT_FALSE (field.addButton.isEnabled());
}

TEST_F (SaveMenuTest, NoTagMeansTheUserCollectionAndNoCategory)
{
    auto dialog = makeDialog();

    // Real tags are chosen first, so the values checked after the clicks on row 0 must have been
    // written by those clicks and cannot be left from the start.
    click (dialog->collectionList, rowOf (dialog->collectionList, "Keys & Co"));
    click (dialog->categoryList, rowOf (dialog->categoryList, "Bass"));
    EXPECT_EQ (dialog->metadataTree["collection"].toString(), "Keys & Co");
    EXPECT_EQ (dialog->metadataTree["category"].toString(), "Bass");

    // Row 0 means something different in each list: the collection falls back to "User", while the
    // category becomes an empty string.
    click (dialog->collectionList, 0);
    click (dialog->categoryList, 0);
    EXPECT_EQ (dialog->metadataTree["collection"].toString(), "User");
    EXPECT_EQ (dialog->metadataTree["category"].toString(), "");
}

TEST_F (SaveMenuTest, AnEleventhTypeIsDeselectedAtOnce)
{
    auto dialog = makeDialog();

    for (const juce::String extra : {"T1", "T2", "T3", "T4", "T5", "T6"})
        dialog->typesList.addTag (extra);

    // "ALL" is an ordinary tag here with a row of its own, not the special row 0. With the five
    // fixture tags after it and T1 to T5 that makes eleven; T6 is never clicked.
    const juce::StringArray eleven{"ALL", "Bass", "Lead", "Mono", "Pad", "Poly", "T1", "T2", "T3", "T4", "T5"};

    for (const auto& tag : eleven)
        click (dialog->typesList, rowOf (dialog->typesList, tag));

    // The eleventh click undoes only itself: T5 goes, the ten earlier choices stay, and row 0 is
    // not selected in their place.
    EXPECT_EQ (dialog->typesList.getNumSelectedRows(), 10);
    EXPECT_FALSE (dialog->typesList.isRowSelected (rowOf (dialog->typesList, "T5")));
    EXPECT_FALSE (dialog->typesList.isRowSelected (0));

    juce::StringArray firstTen (eleven);
    firstTen.remove (10);
    EXPECT_EQ (tagsOf (*dialog, "types"), firstTen); // list order
}

TEST_F (SaveMenuTest, AuthorSuggestionsComeFromTheUsersOwnPatchesOnce)
{
    // The four patches tell the rules apart. "Vendor" is in the factory folder and collection and
    // must not appear; "Shipper" is in the same folder but in the "User" collection and must; "Me"
    // wrote two patches and must appear once.
    writeAuthoredPatch (folders.factory, "Factory Only", "Factory", "Vendor");
    writeAuthoredPatch (folders.factory, "Shipped As User", "User", "Shipper");
    writeAuthoredPatch (folders.user, "Mine 1", "Mine", "Me");
    writeAuthoredPatch (folders.user, "Mine 2", "Mine", "Me");
    patchManager->rescanLibrary();

    auto dialog = makeDialog();
    dialog->collectAutoFillEntries (dialog->authorAutoFill, "author");
    const auto& entries = dialog->authorAutoFill.entries;

    EXPECT_EQ (std::count (entries.begin(), entries.end(), "Me"), 1);
    EXPECT_EQ (std::count (entries.begin(), entries.end(), "Shipper"), 1);
    EXPECT_EQ (std::count (entries.begin(), entries.end(), "Vendor"), 0);
    EXPECT_EQ (entries.size(), 3u); // with "Tester" of the user folder's patches
    EXPECT_EQ (getPopupItemTexts (dialog->authorAutoFill.popup).size(), 3);

    // The choice is a popup result, which counts from 1 because 0 stands for a dismissed menu. The
    // entry at index 0 is therefore choice 1.
    const auto me = (int)(std::find (entries.begin(), entries.end(), "Me") - entries.begin());
    dialog->applyAutoFillChoice (me + 1);
    pump();
    EXPECT_EQ (dialog->authorBar.getText(), "Me");
    EXPECT_EQ (dialog->metadataTree["author"].toString(), "Me");

    dialog->applyAutoFillChoice (0); // dismissed
    EXPECT_EQ (dialog->authorBar.getText(), "Me");
}

TEST_F (SaveMenuTest, InputSurvivesRebuildingTheDialogEvenWhenRowsMove)
{
    {
        // The inner scope destroys this dialog before the second one is built, so the input can
        // only survive through the shared view state.
        auto dialog = makeDialog();
        type (dialog->nameBar, "Night Pad");
        type (dialog->authorBar, "Me");
        type (dialog->notesBar, "slow");
        click (dialog->collectionList, rowOf (dialog->collectionList, "Keys & Co"));
        click (dialog->categoryList, rowOf (dialog->categoryList, "Lead"));
        click (dialog->typesList, rowOf (dialog->typesList, "Mono"));
        click (dialog->typesList, rowOf (dialog->typesList, "Poly"));
    }

    // New tags that sort first move every stored row down by one.
    writePatch (folders.user, "Newcomer",
                [this]
                {
                    // The category and types are set as well as the collection, so "AAA" goes to
                    // the top of all three lists that hold a selection.
                    auto patch = makePatch ("Newcomer", "AAA");
                    patch.getChildWithName ("metadata").setProperty ("category", "AAA", nullptr);
                    patch.getChildWithName ("metadata").setProperty ("types", "AAA,", nullptr);
                    return patch;
                }());
    // The rescan has to come before the new dialog, whose lists are built from the library. A
    // selection remembered by row number would now be off by one: a tag that was on row 3 is on
    // row 4. Only a match by name finds it again.
    patchManager->rescanLibrary();

    auto dialog = makeDialog();
    EXPECT_EQ (dialog->nameBar.getText(), "Night Pad");
    EXPECT_EQ (dialog->authorBar.getText(), "Me");
    EXPECT_EQ (dialog->notesBar.getText(), "slow");
    EXPECT_EQ (dialog->metadataTree["name"].toString(), "Night Pad");
    EXPECT_EQ (dialog->metadataTree["collection"].toString(), "Keys & Co");
    EXPECT_EQ (dialog->metadataTree["category"].toString(), "Lead");
    EXPECT_EQ (tagsOf (*dialog, "types"), (juce::StringArray{"Mono", "Poly"}));
    EXPECT_TRUE (dialog->collectionList.isRowSelected (rowOf (dialog->collectionList, "Keys & Co")));
    EXPECT_TRUE (dialog->categoryList.isRowSelected (rowOf (dialog->categoryList, "Lead")));
    // Exactly two rows: the stored types came back, with neither a neighbour nor row 0 selected
    // beside them.
    EXPECT_EQ (dialog->typesList.getNumSelectedRows(), 2);
}

TEST_F (SaveMenuTest, FollowsTheSelectedPatchAndLeavesTheInitPatchEmpty)
{
    auto dialog = makeDialog();
    dialog->resetTagsOnFill = true;
    // Only the library is told. The dialog has to follow by itself, and at once, since nothing is
    // pumped before the checks.
    library->setSelected (pathOf ("Bass 10"), true);

    EXPECT_EQ (dialog->nameBar.getText(), "Bass 10");
    EXPECT_EQ (dialog->metadataTree["collection"].toString(), "Factory");
    EXPECT_EQ ((int)dialog->metadataTree["alpha"], 1);
    EXPECT_EQ (tagsOf (*dialog, "types"), (juce::StringArray{"Bass"}));
    EXPECT_EQ (tagsOf (*dialog, "timbres"), (juce::StringArray{"Dark", "Warm"}));
    EXPECT_TRUE (dialog->collectionList.isRowSelected (rowOf (dialog->collectionList, "Factory")));

    // A deep copy, because changing alpha on the entry itself would change the library's data.
    auto entry = entryNamed ("Lead").createCopy();
    entry.setProperty ("alpha", -1, nullptr);
    dialog->fillFromPatch (entry);
    // The previous patch left alpha at 1. A value of -1 must remove the property, not store -1 or
    // keep the old 1.
    EXPECT_FALSE (dialog->metadataTree.hasProperty ("alpha"));
    EXPECT_EQ (tagsOf (*dialog, "types"), (juce::StringArray{"Lead", "Mono"}));

    // The entry does carry the name "Init", yet the name field must end up empty and the lists
    // must go back to row 0.
    juce::ValueTree init ("Patch", {{"path", patchManager->getInitPatchFile().getFullPathName()}, {"name", "Init"}});
    dialog->fillFromPatch (init);
    pump();
    EXPECT_TRUE (dialog->nameBar.isEmpty);
    EXPECT_EQ (dialog->typesList.getNumSelectedRows(), 1);
    EXPECT_TRUE (dialog->typesList.isRowSelected (0));
    EXPECT_EQ (dialog->metadataTree["collection"].toString(), "User");
}

TEST_F (SaveMenuTest, WhatThePageShowsIsWhatItsTreeHoldsAlsoWhenTheLibraryChangesBehindIt)
{
    auto dialog = makeDialog();
    dialog->resetTagsOnFill = true;

    // The shown choice, read from the lists alone.
    const auto shownCollection = [&]
    {
        // Reads the selected row and not the metadata tree, otherwise the comparisons below would
        // check the tree against itself. The special row counts as "User", which is what the tree
        // stores for it.
        const auto item = dialog->collectionList.getListTree().getChild (dialog->collectionList.getSelectedRow());
        return SaveMenu_List::isSpecialItem (item) ? juce::String ("User") : item["ListData"].toString();
    };

    // A patch found by a background listing after the page was built brings its tags.
    auto night = makePatch ("Night Drone", "Night");
    night.getChildWithName ("metadata").setProperty ("category", "Drone", nullptr);
    writePatch (folders.user, "Night Drone", night);
    patchManager->updateLibraryInBackground();
    // The listing finishes in the background, so the message loop must run until the open page has
    // the new row. A tag that is not listed gives a negative row.
    ASSERT_TRUE (pumpUntil ([&] { return rowOf (dialog->collectionList, "Night") >= 0; })) << "the lists follow the library";
    // Needs no wait of its own: the categories are expected to arrive in the same update as the
    // collections.
    EXPECT_GE (rowOf (dialog->categoryList, "Drone"), 0);

    library->setSelected (pathOf ("Night Drone"), true);
    EXPECT_EQ (shownCollection(), "Night");
    EXPECT_EQ (dialog->metadataTree["collection"].toString(), "Night");
    EXPECT_EQ (dialog->metadataTree["category"].toString(), "Drone");

    // An entry whose tags the lists do not hold yet: they are offered and shown, and the tree agrees.
    auto unlisted = entryNamed ("Lead").createCopy();
    unlisted.setProperty ("collection", "Elsewhere", nullptr);
    // Library entries keep one tag per numbered property, unlike patch files, which hold them in
    // one string with commas. This replaces the first type of "Lead" and leaves its others.
    unlisted.setProperty ("types0", "Glassy", nullptr);
    dialog->fillFromPatch (unlisted);
    EXPECT_EQ (shownCollection(), "Elsewhere");
    EXPECT_EQ (dialog->metadataTree["collection"].toString(), "Elsewhere");
    EXPECT_TRUE (dialog->typesList.isRowSelected (rowOf (dialog->typesList, "Glassy")));
    EXPECT_TRUE (tagsOf (*dialog, "types").contains ("Glassy"));

    // "NO TAG" files the patch under User, whatever the tree held before.
    dialog->collectionList.selectRow (0);
    pump();
    EXPECT_EQ (dialog->metadataTree["collection"].toString(), "User");
}

TEST_F (SaveMenuTest, TabRunsThroughTheFieldsWithoutWrappingAround)
{
    auto dialog = makeDialog();
    const auto traverser = dialog->createKeyboardFocusTraverser();
    auto* firstAddField = &dialog->addTagFields[0].textBar;
    auto* lastMacro = &dialog->macroBars[3];

    // Eleven stops: four add-tag fields, then name, author and notes, then four macro bars.
    EXPECT_EQ (traverser->getAllComponents (dialog.get()).size(), 11u);
    EXPECT_EQ (traverser->getNextComponent (&dialog->addTagFields[3].textBar), &dialog->nameBar);
    // At either end the traverser returns the component it was given, neither null nor the field
    // at the other end, so Tab stays where it is. A component outside the order is treated the
    // same way.
    EXPECT_EQ (traverser->getNextComponent (lastMacro), lastMacro);
    EXPECT_EQ (traverser->getPreviousComponent (firstAddField), firstAddField);
    EXPECT_EQ (traverser->getNextComponent (&dialog->collectionList), &dialog->collectionList); // not in the order
}
