/*
 * Checks a text column of the patch browser: how its rows are ordered, selected, stored and
 * restored, and how collections are renamed and deleted. A test builds a column and fills it with
 * setItems, which puts an extra "ALL" row at index 0 ahead of the sorted data, then drives it with
 * clicks, keys or popup commands. Results are read back from the list tree, its "selected"
 * properties and the shared viewState. Dialogs go through alerts, and a test lets one close before
 * it causes the next. Two further tests cover the sort comparators and the row height.
 */
#include "BrowserFixture.h"

#include "HV_Shared_Lib/browser/LookAndFeel.h"
#include "HV_Shared_Lib/browser/PatchLibrary_List.h"
#include "HV_Shared_Lib/browser/PatchSortComparators.h"

using namespace osmira::testing;
using halvane::ptb::PatchLibrary_List;

namespace
{
juce::StringArray rowTexts (PatchLibrary_List& list)
{
    juce::StringArray texts;

    for (const auto& child : list.getListTree())
        texts.add (PatchLibrary_List::getListData (child));

    return texts;
}

class PatchLibrary_ListTest : public BrowserFixture
{
public:
    // The key names the viewState property that holds the column's selection, so tests must look
    // there under the key they pass.
    std::unique_ptr<PatchLibrary_List> makeColumn (const juce::String& type, const juce::String& key)
    {
        auto list = std::make_unique<PatchLibrary_List> (type, viewState, key, *patchManager, *library, &alerts);
        list->setMultipleSelectionEnabled (true);
        list->setBounds (0, 0, 300, 400);
        parent.addAndMakeVisible (*list);
        return list;
    }

    void ctrlClick (PatchLibrary_List& list, int row)
    {
        // The false as third argument keeps the other rows selected, as a Ctrl-click does. The
        // selection has to change before the handler runs, because the handler corrects the
        // result, for example by dropping the "ALL" row.
        list.selectRow (row, false, false);
        list.listBoxItemClicked (row, osmira::test::makeMouseEvent (
                                          list, {}, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier));
    }
};

struct SortCase
{
    int sortType;
    juce::StringArray expected;
};
} // namespace

TEST_F (PatchLibrary_ListTest, TagsSortNaturallyWithoutCaseAndAllStaysFirst)
{
    // Digits compare as numbers and case is ignored: "bass 2" comes before "Bass 10" because 2 <
    // 10, though the character 1 sorts before 2. Type 2 reverses the data rows but leaves "ALL" on
    // top.
    const std::vector<SortCase> cases{
        {1, {"ALL", "bass 2", "Bass 10", "Pads"}},
        {2, {"ALL", "Pads", "Bass 10", "bass 2"}},
    };

    for (const auto& c : cases)
    {
        auto column = makeColumn ("Cat_VT", "catLBState");
        // Has to be set before setItems, which sorts with the current type; no separate sort call
        // follows.
        column->sortType = c.sortType;
        column->setItems ({"Pads", "bass 2", "Bass 10"});
        EXPECT_EQ (rowTexts (*column), c.expected) << "sort type " << c.sortType;
        EXPECT_TRUE (column->isRowSelected (0));
        EXPECT_TRUE ((bool)column->getListTree().getChild (0)["selected"]);
    }
}

TEST_F (PatchLibrary_ListTest, CollectionColumnIgnoresTheSortType)
{
    auto column = makeColumn ("Col_VT", "colLBState");
    // Type 2 would give User, Keys & Co, factory. The expected ascending order shows that a
    // collection column passes it over, and the last check that the value isn't reset.
    column->sortType = 2;
    column->setItems ({"User", "factory", "Keys & Co"});
    EXPECT_EQ (rowTexts (*column), (juce::StringArray{"ALL", "factory", "Keys & Co", "User"}));
    EXPECT_EQ (column->sortType, 2);
}

TEST_F (PatchLibrary_ListTest, ATagNamedAllIsADataRowThatDoesNotActAsTheAllRow)
{
    auto column = makeColumn ("Cat_VT", "catLBState");
    column->setItems ({"Pads", "ALL"});
    ASSERT_EQ (column->getNumRows(), 3);
    EXPECT_TRUE (column->isAllRow (0));
    EXPECT_FALSE (column->isAllRow (1));
    // Tree equality means the same node, not equal content, so this proves that the lookup returns
    // the tag and not row 0, which shows the same text.
    EXPECT_EQ (column->findItemByListData ("ALL"), column->getListTree().getChild (1));

    // Choosing the data row "ALL" leaves the real "ALL" row, as any tag does.
    ctrlClick (*column, 1);
    EXPECT_FALSE (column->isRowSelected (0));
    EXPECT_TRUE (column->isRowSelected (1));
    EXPECT_TRUE ((bool)column->getListTree().getChild (1)["selected"]);
    EXPECT_FALSE ((bool)column->getListTree().getChild (0)["selected"]);
    EXPECT_EQ ((*viewState)["catLBState"], juce::var (juce::Array<juce::var>{"ALL"}));

    // Sorting keeps the data row behind the real one in both orders.
    column->sortItems (2);
    EXPECT_TRUE (column->isAllRow (0));
}

TEST_F (PatchLibrary_ListTest, SelectionsAreStoredByTextAndSurviveARebuild)
{
    auto column = makeColumn ("Cat_VT", "catLBState");
    column->setItems ({"Bass", "Pads"});
    ctrlClick (*column, 2); // Pads
    EXPECT_EQ ((*viewState)["catLBState"], juce::var (juce::Array<juce::var>{"Pads"}));

    // A rescan brought a new tag that sorts before "Pads": the row number changes, the choice does not.
    // The library view rebuilds with restoringSelection set, so the rebuild stores nothing.
    column->restoringSelection = true;
    // The rows become ALL, Bass, Keys, Lead, Pads, so "Pads" moves from row 2 to row 4. Restoring
    // by number would pick "Keys".
    column->setItems ({"Bass", "Keys", "Pads", "Lead"});
    column->restoringSelection = false;
    column->restoreSelectionState();
    EXPECT_EQ (column->getSelectedRows().size(), 1);
    EXPECT_EQ (PatchLibrary_List::getListData (column->getListTree().getChild (column->getSelectedRow (0))), "Pads");

    // A tag that is gone is dropped; the defaults (row numbers) still select "ALL".
    (*viewState).setProperty ("catLBState", juce::Array<juce::var>{"Gone"}, nullptr);
    column->restoreSelectionState();
    EXPECT_EQ (column->getNumSelectedRows(), 0);
    (*viewState).setProperty ("catLBState", juce::Array<juce::var>{0}, nullptr);
    column->restoreSelectionState();
    EXPECT_TRUE (column->isRowSelected (0));
}

TEST_F (PatchLibrary_ListTest, CtrlClickOnTheOnlySelectedRowFallsBackToAll)
{
    auto column = makeColumn ("Cat_VT", "catLBState");
    column->setItems ({"Bass", "Pads"});
    ctrlClick (*column, 1);
    // Imitates a list box on a Ctrl-click on a selected row: the row is already off when the
    // handler runs. With nothing selected, the handler picks "ALL".
    column->deselectRow (1);
    column->listBoxItemClicked (1, osmira::test::makeMouseEvent (*column, {}, juce::ModifierKeys::ctrlModifier));
    EXPECT_TRUE (column->isRowSelected (0));
    EXPECT_EQ (column->getNumSelectedRows(), 1);
}

TEST_F (PatchLibrary_ListTest, ArrowKeysMoveWithinTheColumnAndStopAtItsEnds)
{
    auto column = makeColumn ("Cat_VT", "catLBState");
    column->setItems ({"Bass", "Pads"});
    // With no selection the current row is -1, so the first Down lands on row 0 and the Up after
    // it has nowhere to go.
    column->deselectAllRows();
    EXPECT_TRUE (column->keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (column->getSelectedRow(), 0);
    column->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (column->getSelectedRow(), 0);

    // Four presses from row 0 with the last row at 2: two move, two must leave the selection alone
    // and not wrap.
    for (int i = 0; i < 4; ++i)
        column->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    EXPECT_EQ (column->getSelectedRow(), 2);

    column->columnPosition = -1;
    EXPECT_TRUE (column->keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));

    for (const auto key :
         {juce::KeyPress::pageUpKey, juce::KeyPress::homeKey, juce::KeyPress::returnKey, juce::KeyPress::deleteKey})
        EXPECT_FALSE (column->keyPressed (juce::KeyPress (key)));
}

TEST_F (PatchLibrary_ListTest, CollectionPopupRefusesEmptyAndReservedNamesAndPassesValidOnes)
{
    auto column = makeColumn ("Col_VT", "colLBState");
    column->setItems ({"Factory", "User", "Keys & Co"});
    EXPECT_EQ (getPopupItemTexts (column->getPopup()), (juce::StringArray{"Export", "Rename", "Delete"}));
    column->selectRow (1); // Factory

    juce::StringArray renames;
    column->onRenameCollection = [&renames] (juce::String newName, juce::String oldName)
    { renames.add (newName + "<-" + oldName); };

    // Blank text counts as empty, and a comma is refused. "User" is turned down as a reserved
    // name, not as a duplicate: "Keys & Co" also exists, yet further down it leads to a question.
    for (const auto* refused : {"", "   ", "ALL", "NO TAG", "User", "a,b"})
    {
        column->renameSelectedCollection (refused);
        ASSERT_NE (findTopAlert (alerts), nullptr) << refused;
        EXPECT_EQ (findTopAlert (alerts)->getTitle(), "WARNING");
        EXPECT_TRUE (clickAlertButton (alerts, "Close"));
        // The next pass looks at the top alert, so the old one must be gone or it would be
        // mistaken for the new.
        pumpUntil ([this] { return alerts.getNumAlerts() == 0; });
    }

    EXPECT_TRUE (renames.isEmpty());

    ASSERT_TRUE (runPopupItem (column->getPopup(), "Rename"));
    EXPECT_EQ (findTopAlert (alerts)->getTitle(), "RENAME COLLECTION");
    EXPECT_TRUE (typeIntoAlert (alerts, "Vintage"));
    EXPECT_TRUE (clickAlertButton (alerts, "Confirm"));
    EXPECT_EQ (renames, juce::StringArray{"Vintage<-Factory"});

    // Onto an existing collection only after a question.
    pumpUntil ([this] { return alerts.getNumAlerts() == 0; });
    column->renameSelectedCollection ("Keys & Co");
    EXPECT_TRUE (clickAlertButton (alerts, "No"));
    EXPECT_EQ (renames.size(), 1);
    pumpUntil ([this] { return alerts.getNumAlerts() == 0; });
    column->renameSelectedCollection ("Keys & Co");
    EXPECT_TRUE (clickAlertButton (alerts, "Yes"));
    EXPECT_EQ (renames[1], "Keys & Co<-Factory");
}

TEST_F (PatchLibrary_ListTest, CollectionDeleteAsksFirstThenTrashesItsPatches)
{
    auto column = makeColumn ("Col_VT", "colLBState");
    column->setItems ({"Factory", "User", "Keys & Co"});
    column->selectRow (2); // Keys & Co
    ASSERT_TRUE (runPopupItem (column->getPopup(), "Delete"));
    ASSERT_NE (findTopAlert (alerts), nullptr);
    EXPECT_EQ (findTopAlert (alerts)->getMessage(), "Move the selected collection to the trash?\nThis action cannot be undone.");
    const auto keys = pathOf ("Keys");
    EXPECT_TRUE (clickAlertButton (alerts, "Cancel"));
    EXPECT_TRUE (juce::File (keys).existsAsFile());

    pumpUntil ([this] { return alerts.getNumAlerts() == 0; });
    ASSERT_TRUE (runPopupItem (column->getPopup(), "Delete"));
    EXPECT_TRUE (clickAlertButton (alerts, "Delete"));
    EXPECT_FALSE (juce::File (keys).existsAsFile());
    EXPECT_FALSE (entryNamed ("Keys").isValid());
}

TEST_F (PatchLibrary_ListTest, ComparatorsOrderFavouritesAndAlphaPatches)
{
    juce::ValueTree tree ("Patch_VT");
    // Takes the favourite as a var so that a void value can stand beside true and false. An alpha
    // of 0 adds no property at all.
    auto add = [&tree] (const juce::String& name, juce::var favourite, int alpha)
    {
        juce::ValueTree item (PatchLibrary_List::itemType, {{"ListData", name}, {"favourite", favourite}});
        if (alpha > 0)
            item.setProperty ("alpha", alpha, nullptr);
        tree.appendChild (item, nullptr);
    };
    add ("zeta", true, 0);
    add ("Alpha Two", false, 2);
    add ("beta", juce::var(), 0);
    add ("Alpha One", true, 1);
    add ("gamma", false, 0);

    auto names = [&tree]
    {
        juce::StringArray result;
        for (const auto& child : tree)
            result.add (child["ListData"].toString());
        return result;
    };

    halvane::ptb::PatchSortComparators::sortBy (tree, 3);
    // Favourites come first, and names decide inside both groups. "beta" has a void favourite and
    // sorts with the false ones.
    EXPECT_EQ (names(), (juce::StringArray{"Alpha One", "zeta", "Alpha Two", "beta", "gamma"}));
    halvane::ptb::PatchSortComparators::sortBy (tree, 4);
    // Patches with an alpha property come first, then the rest by name. The favourite mark of
    // "zeta" no longer counts, so it drops from second to last.
    EXPECT_EQ (names(), (juce::StringArray{"Alpha One", "Alpha Two", "beta", "gamma", "zeta"}));
}

TEST_F (PatchLibrary_ListTest, RowHeightFollowsTheLookAndFeel)
{
    // Declared before the column so that it is destroyed after it; the column is given its
    // address.
    halvane::ptb::LookAndFeel lookAndFeel;
    lookAndFeel.scale = 1.25f;
    auto column = makeColumn ("Cat_VT", "catLBState");
    column->setBrowserLookAndFeel (&lookAndFeel);
    column->updateLookAndFeel();
    EXPECT_EQ (column->getRowHeight(), 45);
}
