/*
 * Sends hand-made mouse events to the rows of a patch list and reads the outcome from the list's
 * tree, the row's drag description and label, and button visibility. The fixture builds and fills
 * the list with its program change mode on; the menu button test turns that off and on again.
 * Marks live as a property on the tree's children, so presses, drags and the multi-drag tree share
 * one state. The last test uses a plain collection column instead of that fixture.
 */
#include "BrowserFixture.h"

#include "HV_Shared_Lib/browser/PatchLibrary_Collection_ListRowComponent.h"
#include "HV_Shared_Lib/browser/PatchLibrary_Patch_ListRowComponent.h"

using namespace osmira::testing;
using halvane::ptb::PatchLibrary_List;
using Row = halvane::ptb::PatchLibrary_Patch_ListRowComponent;

namespace
{
class PatchRowTest : public BrowserFixture
{
public:
    PatchRowTest()
    {
        list = makePatchList();
        fillPatchList (*list);
        list->programChangeShown = true;
        list->updateContent();
    }

    Row& row (int index)
    {
        auto* component = dynamic_cast<Row*> (list->getComponentForRowNumber (index));
        EXPECT_NE (component, nullptr);
        return *component;
    }

    // Adds the left button to the given keys, so a Ctrl press arrives as Ctrl plus left button.
    // Only the mouse-down is sent; marking must not depend on a release.
    void press (int index, juce::ModifierKeys mods = {})
    {
        row (index).mouseDown (
            osmira::test::makeMouseEvent (row (index), {}, mods.withFlags (juce::ModifierKeys::leftButtonModifier)));
    }

    juce::Array<int> marked()
    {
        juce::Array<int> rows;
        // A row that was never marked may lack the property; a missing value converts to false and
        // counts as unmarked.
        for (int i = 0; i < list->getListTree().getNumChildren(); ++i)
            if ((bool)list->getListTree().getChild (i)["multidrag"])
                rows.add (i);
        return rows;
    }

    std::unique_ptr<halvane::ptb::PatchLibrary_PatchList> list;
};
} // namespace

TEST_F (PatchRowTest, ClickMarksOneCtrlTogglesShiftMarksTheRange)
{
    press (1);
    EXPECT_EQ (marked(), (juce::Array<int>{1}));
    press (3);
    EXPECT_EQ (marked(), (juce::Array<int>{3}));

    press (4, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (marked(), (juce::Array<int>{3, 4}));
    // Ctrl on a marked row unmarks it, but row 3 still becomes the start for the next Shift press.
    press (3, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (marked(), (juce::Array<int>{4}));

    press (1, juce::ModifierKeys::shiftModifier); // from the last pressed row (3) up to 1
    EXPECT_EQ (marked(), (juce::Array<int>{1, 2, 3, 4}));

    // A plain click on a marked row keeps the group, so it can be dragged from any of its rows.
    press (2);
    EXPECT_EQ (marked(), (juce::Array<int>{1, 2, 3, 4}));

    // Row 2 was pressed last. If it still served as the start, Shift on it would mark row 2 alone;
    // the result 0 to 2 shows that clearing the marks also drops the old start.
    list->clearMultiDrag();
    press (2, juce::ModifierKeys::shiftModifier); // nothing marked: from the top
    EXPECT_EQ (marked(), (juce::Array<int>{0, 1, 2}));
    EXPECT_EQ (list->anchorRow, 2);
}

TEST_F (PatchRowTest, DraggingOneOfThreeMarkedRowsCarriesThemAll)
{
    press (1);
    press (2, juce::ModifierKeys::ctrlModifier);
    press (4, juce::ModifierKeys::ctrlModifier);

    // Rows 1, 2 and 4 are marked. The label names the row under the mouse and counts the others: 3
    // - 1 = 2 more.
    auto& dragged = row (2);
    dragged.mouseDrag (osmira::test::makeMouseEvent (dragged, {5.0f, 5.0f}));
    EXPECT_EQ (dragged.dragDescription, "ProgramChangeMulti");
    EXPECT_EQ (dragged.getDragLabel(), "Bass 10 + 2 more");

    // Children follow the list's order, not the row that was grabbed: row 1 comes first although
    // row 2 is dragged.
    const auto tree = list->createMultiDragTree();
    EXPECT_EQ (tree.getType().toString(), "multidragVT");
    ASSERT_EQ (tree.getNumChildren(), 3);
    EXPECT_EQ (tree.getChild (0)["ListData"].toString(), "bass 2");
    EXPECT_EQ (tree.getChild (2)["path"].toString(), pathOf ("Lead"));

    // An unmarked row starts nothing while others are marked; a single mark drags alone.
    auto& unmarked = row (0);
    unmarked.mouseDrag (osmira::test::makeMouseEvent (unmarked, {}));
    EXPECT_EQ (unmarked.dragDescription, "ProgramChange");

    // A plain press on an unmarked row replaces the three marks, so row 0 is now the only one and
    // its label carries no count.
    press (0);
    unmarked.mouseDrag (osmira::test::makeMouseEvent (unmarked, {}));
    EXPECT_EQ (unmarked.dragDescription, "ProgramChange");
    EXPECT_EQ (unmarked.getDragLabel(), "ALL");
}

TEST_F (PatchRowTest, SelectedRowShowsTheMenuButtonOnlyWithoutTheProgramChangeList)
{
    // The button needs both conditions: the row is selected and the program change list is hidden.
    // Rows are read after updateContent(), which brings them up to date.
    list->programChangeShown = false;
    list->selectRow (2);
    list->updateContent();
    EXPECT_TRUE (row (2).menuButton.isVisible());
    EXPECT_FALSE (row (1).menuButton.isVisible());

    list->selectRow (1);
    list->updateContent();
    EXPECT_FALSE (row (2).menuButton.isVisible());
    EXPECT_TRUE (row (1).menuButton.isVisible());

    list->programChangeShown = true;
    list->updateContent();
    EXPECT_FALSE (row (1).menuButton.isVisible());
}

TEST_F (PatchRowTest, HeartWritesTheFavouriteIntoTheItem)
{
    auto& lead = row (4);
    ASSERT_FALSE (lead.favouriteButton.getToggleState());
    lead.favouriteButton.triggerClick();
    // triggerClick() only posts a message, so the click takes effect once the message loop has
    // run.
    pump();
    EXPECT_TRUE ((bool)list->getListTree().getChild (4)["favourite"]);
}

TEST_F (PatchRowTest, ButtonsLayOutFromTheRightEdge)
{
    auto& first = row (0);
    // The margin puts the right edge at 80 - 3 = 77. The menu slot spans 42 to 77 and the heart 7
    // to 42, which leaves 7 pixels for the alpha mark. The menu button is inset by 4 within its
    // slot, hence 73.
    first.setSize (80, 36);
    // A 4 % margin of 3, then slots of at least 35: menu, heart, and what is left for the alpha mark.
    EXPECT_EQ (first.favouriteButton.getBounds(), juce::Rectangle<int> (7, 4, 35, 28));
    EXPECT_EQ (first.alphaMark.getBounds(), juce::Rectangle<int> (0, 4, 7, 28));
    EXPECT_EQ (first.menuButton.getRight(), 77 - 4);
}

TEST_F (BrowserFixture, CollectionRowShowsItsButtonOnlyOnTheSelectedCollection)
{
    PatchLibrary_List column ("Col_VT", viewState, "colLBState", *patchManager, *library, &alerts);
    column.setBounds (0, 0, 300, 400);
    parent.addAndMakeVisible (column);
    // "ALL" takes row 0, so "Factory" is row 1 and "User" row 2.
    column.setItems ({"Factory", "User"});
    column.updateContent();

    auto visibleButton = [&column] (int index)
    {
        auto* row =
            dynamic_cast<halvane::ptb::PatchLibrary_Collection_ListRowComponent*> (column.getComponentForRowNumber (index));
        return row != nullptr && row->menuButton.isVisible();
    };

    EXPECT_FALSE (visibleButton (0)); // "ALL" never
    column.selectRow (2);
    column.updateContent();
    EXPECT_TRUE (visibleButton (2));
    EXPECT_FALSE (visibleButton (1));

    // Row 2 is still selected; switching the popup off must hide its button all the same.
    column.popupEnabled = false;
    column.updateContent();
    EXPECT_FALSE (visibleButton (2));
}
