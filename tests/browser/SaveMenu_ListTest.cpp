/*
 * Exercises a multi-select tag list that is filled from library entries and keeps a "NO TAG" row
 * at the top to stand for an empty choice. The tests build their list with makeTypesList, which
 * populates it and applies the stored selection, then flip rows and read back what is selected.
 * Row numbers and child indices in the list's tree are the same, so a position found in the tree
 * can be passed to the row calls. The selection shows in two places, the row state and the tree's
 * "selected" property, and both are checked.
 */
#include "BrowserFixture.h"

#include "HV_Shared_Lib/browser/SaveMenu_List.h"

using namespace osmira::testing;
using halvane::ptb::SaveMenu_List;

namespace
{
class SaveMenu_ListTest : public BrowserFixture
{
public:
    std::unique_ptr<SaveMenu_List> makeTypesList (const juce::StringArray& entryTypes)
    {
        auto list = std::make_unique<SaveMenu_List> ("Edit_Type_VT", patchManager.get(), library, viewState,
                                                     juce::Identifier ("typEditLBState"));
        list->setMultiSelect (true);
        list->setBounds (0, 0, 200, 300);
        parent.addAndMakeVisible (*list);
        fill (*list, entryTypes);
        return list;
    }

    /** One library entry per text, each carrying it as types0. */
    static void fill (SaveMenu_List& list, const juce::StringArray& entryTypes)
    {
        juce::ValueTree entries ("MD_LIB");

        for (const auto& type : entryTypes)
            entries.appendChild (juce::ValueTree ("Patch", {{"types0", type}}), nullptr);

        // Populating rebuilds the rows, so the stored choice can only be applied afterwards, when
        // the tags have their new positions.
        list.populateFromLibrary (entries, "types", true);
        list.reselectStoredItems();
    }

    // Texts come back in row order, not in the order of clicking, so expected arrays must follow
    // the list's sorting.
    static juce::StringArray selectedTexts (SaveMenu_List& list)
    {
        juce::StringArray texts;

        for (int row = 0; row < list.getNumRows(); ++row)
            if (list.isRowSelected (row))
                texts.add (list.getListTree().getChild (row)["ListData"].toString());

        return texts;
    }

    // Looks the row up by text because sorting moves tags away from their place in the input. The
    // special row 0 is not found this way when a tag is called "NO TAG", so tests flip it by
    // index.
    static void toggle (SaveMenu_List& list, const juce::String& text)
    {
        list.flipRowSelection (list.getListTree().indexOf (list.findItemByListData (text)));
    }
};
} // namespace

TEST_F (SaveMenu_ListTest, NoTagIsAMarkedRowAndDataNamedLikeItIsATag)
{
    auto list = makeTypesList ({"b", "NO TAG", "a"});

    // Three tags and the special row make four: the special row is 0, "a" is 1, "b" is 2 and the
    // tag named "NO TAG" is 3.
    ASSERT_EQ (list->getNumRows(), 4);
    EXPECT_TRUE (SaveMenu_List::isSpecialItem (list->getListTree().getChild (0)));
    EXPECT_EQ (list->getListTree().indexOf (list->findItemByListData ("NO TAG")), 3); // after "a" and "b" in name order
    EXPECT_TRUE (list->isRowSelected (0));
    EXPECT_FALSE (list->isRowSelected (3));
}

TEST_F (SaveMenu_ListTest, NoTagAndTagsExcludeEachOtherAndAnEmptyChoiceFallsBack)
{
    auto list = makeTypesList ({"a", "b"});

    toggle (*list, "a");
    toggle (*list, "b");
    EXPECT_FALSE (list->isRowSelected (0));
    EXPECT_EQ (selectedTexts (*list), (juce::StringArray{"a", "b"}));
    EXPECT_TRUE ((bool)list->findItemByListData ("a")["selected"]);

    list->flipRowSelection (0); // "NO TAG" clears every tag
    EXPECT_EQ (list->getNumSelectedRows(), 1);
    EXPECT_FALSE ((bool)list->findItemByListData ("a")["selected"]);

    toggle (*list, "a");
    toggle (*list, "a"); // the last tag goes: back to "NO TAG"
    EXPECT_TRUE (list->isRowSelected (0));
    EXPECT_TRUE ((bool)list->getListTree().getChild (0)["selected"]);
}

TEST_F (SaveMenu_ListTest, ARebuildKeepsTheChosenTagsWhereverTheyMove)
{
    // The tags start at rows 1 to 4, so the chosen ones are rows 1, 3 and 4. After the first
    // refill those rows hold "a", "m" and "n", so a restore by row number instead of by text would
    // fail here.
    auto list = makeTypesList ({"m", "n", "o", "p"});

    for (const juce::String tag : {"m", "o", "p"})
        toggle (*list, tag);

    fill (*list, {"a", "b", "m", "n", "o", "p"});
    EXPECT_EQ (selectedTexts (*list), (juce::StringArray{"m", "o", "p"}));

    fill (*list, {"a", "m"}); // "o" and "p" are gone
    EXPECT_EQ (selectedTexts (*list), (juce::StringArray{"m"}));
}

TEST_F (SaveMenu_ListTest, ArrowKeysStayInsideTheListAndAreAlwaysConsumed)
{
    auto list = makeTypesList ({"a", "b", "c"});
    list->columnPosition = 1; // rightmost

    EXPECT_TRUE (list->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (selectedTexts (*list), (juce::StringArray{"NO TAG"}));

    toggle (*list, "a");
    toggle (*list, "c");
    // Rows 1 and 3 are selected. A step down from "a" would land on "b", so ending on "c" shows
    // that the move counts from row 3, stops at the end and drops the other row.
    EXPECT_TRUE (list->keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (selectedTexts (*list), (juce::StringArray{"c"})); // the last row stays, alone

    // There is no column further right, yet the key still counts as handled, which keeps JUCE from
    // offering it to the parent. Home is not an arrow key and is passed on.
    EXPECT_TRUE (list->keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_FALSE (list->keyPressed (juce::KeyPress (juce::KeyPress::homeKey)));
}
