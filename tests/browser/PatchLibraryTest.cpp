/*
 * Drives the patch library view through its lists, search field, menus, buttons and alerts, and
 * checks which patches, texts and stored settings result. The fixture adds one more patch to the
 * default library, and a test then builds a view, acts on it and reads the rows back as text. The
 * view state and the GUI properties outlive a view, so building a second one shows what is
 * restored from them. Clicks and typed text arrive through the message loop, which is why a pump
 * stands between such an action and its check. The refresh tests put files into the user folder
 * first and then wait for the threaded alert to go before they look at the alerts left behind. The
 * last test only prints timings and is disabled.
 */
#include "BrowserFixture.h"

#include "HV_Shared_Lib/ptb/PTB_Props.h"

#include "ScopedFilePermissionChecks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace osmira::testing;
using halvane::ptb::PatchLibrary;
using halvane::ptb::PatchLibrary_List;
using halvane::ptb::PTB_Props;

namespace
{
/** The default library plus "Duo", which holds Mono twice and Poly, and has its own author. */
class PatchLibraryTest : public BrowserFixture
{
public:
    PatchLibraryTest()
    {
        // The repeated "Mono" is deliberate test data: a filter that added a patch once per
        // matching tag would list Duo twice, which the cascade test's check for double rows would
        // catch.
        addPatchesAndRescan (
            {{"Duo", "Keys & Co", "Keys", "Mono,Poly,Mono,", "Dark,", false, 0, true, "Mira", "Two voices\nsecond line"}});
    }

    static juce::StringArray shownPatches (PatchLibrary& view) { return rowTexts (view.patchList); }

    // Returns the texts in row order, not in the order they were selected, so an expected list has
    // to follow the order of the column.
    static juce::StringArray selectedTexts (PatchLibrary_List& list)
    {
        juce::StringArray texts;
        // Relies on row n of the list box showing child n of the list tree; the same index is used
        // for both.
        for (int row = 0; row < list.getListTree().getNumChildren(); ++row)
            if (list.isRowSelected (row))
                texts.add (list.getListTree().getChild (row)["ListData"].toString());
        return texts;
    }

    // Puts both sides of a comparison into one order, so that a check depends on which patches are
    // shown and how often, but not on the sort order of the view. The argument is a copy, so the
    // caller's list keeps its order.
    static juce::StringArray sorted (juce::StringArray names)
    {
        names.sort (false);
        return names;
    }

    /** Selects these rows of a tag column as clicks would: the first alone, the others added. */
    static void selectRows (PatchLibrary_List& list, const juce::StringArray& texts)
    {
        for (int i = 0; i < texts.size(); ++i)
        {
            // The row is looked up by its text in each pass, because selecting a row can change
            // what the columns list and so move the row numbers.
            const auto row = rowOf (list, texts[i]);
            // A failed ASSERT leaves only this helper. The calling test carries on with the rows
            // selected so far, so a missing text shows up as this failure followed by wrong
            // results.
            ASSERT_GE (row, 0) << texts[i];
            // The last argument deselects the other rows and is true only for the first text:
            // {"Mono", "Poly"} selects Mono alone, then adds Poly. An empty list leaves the
            // selection as it was.
            list.selectRow (row, false, i == 0);
        }
    }

    // Writes the choice to the stored properties, not to a running view, so it has to be called
    // before the view is built. The one Types property is enough for both switches, since a new
    // view starts its Timbres switch from it too.
    void setStoredAndMode (bool andMode)
    {
        patchManager->getGuiProperties()
            ->getChildWithName (PTB_Props::andOrStates)
            .setProperty (PTB_Props::typeAndFilterState, andMode ? "and" : "or", nullptr);
    }

    // The returned tree is a handle to the same data and not a snapshot, so a call after a click
    // sees what the click stored.
    juce::ValueTree props() { return *patchManager->getGuiProperties(); }
};

// One selection across the four tag columns. An empty list leaves that column alone, which in a
// fresh view means its ALL row; `expected` is compared without regard to order.
struct CascadeCase
{
    const char* description;
    bool andMode;
    juce::StringArray collections, categories, types, timbres;
    juce::StringArray expected;
};
} // namespace

TEST_F (PatchLibraryTest, TheColumnsNarrowThePatchColumnFromLeftToRight)
{
    // The fixture's six patches and Duo. Other tests here count on the same total of 7 when the
    // whole library is shown.
    const juce::StringArray everyPatch{"Pads Warm", "bass 2", "Bass 10", "Lead", "ALL", "Keys", "Duo"};
    const std::vector<CascadeCase> cases{
        {"ALL everywhere shows every patch", false, {}, {}, {}, {}, everyPatch},
        {"one collection", false, {"Factory"}, {}, {}, {}, {"Pads Warm", "bass 2", "Bass 10"}},
        {"two collections add up", false, {"Factory", "User"}, {}, {}, {}, {"Pads Warm", "bass 2", "Bass 10", "Lead", "ALL"}},
        {"Types OR shows patches holding either", false, {}, {}, {"Mono", "Poly"}, {}, {"bass 2", "Lead", "Keys", "Duo"}},
        {"Types AND shows the patch holding both, once", true, {}, {}, {"Mono", "Poly"}, {}, {"Duo"}},
        {"Timbres AND", true, {}, {}, {}, {"Warm", "Bright"}, {"Pads Warm"}},
        {"a category named ALL is data, not the ALL row", false, {}, {"ALL"}, {}, {}, {"ALL"}},
        {"collection then category", false, {"Factory"}, {"Bass"}, {}, {}, {"bass 2", "Bass 10"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // The mode and the default view state must both be in place before the view is built.
        // Without the reset, the new view would restore the columns that the previous case had
        // selected.
        setStoredAndMode (c.andMode);
        *viewState = halvane::ptb::GUIProperties::createDefaults();
        auto view = makeLibraryView();

        // The columns are chosen from left to right, because a choice narrows what the columns to
        // its right offer. With "Factory" chosen first, the category "Bass" then leaves bass 2 and
        // Bass 10.
        if (!c.collections.isEmpty())
            selectRows (view->collectionList, c.collections);
        if (!c.categories.isEmpty())
            selectRows (view->categoryList, c.categories);
        if (!c.types.isEmpty())
            selectRows (view->typesList, c.types);
        if (!c.timbres.isEmpty())
            selectRows (view->timbresList, c.timbres);

        const auto shown = shownPatches (*view);
        EXPECT_EQ (sorted (shown), sorted (c.expected));

        // Every patch is listed once.
        auto unique = shown;
        unique.removeDuplicates (false);
        EXPECT_EQ (unique.size(), shown.size());
    }
}

TEST_F (PatchLibraryTest, DeselectingOneOfTwoOrValuesKeepsThePatchesHoldingTheOther)
{
    auto view = makeLibraryView();
    selectRows (view->typesList, {"Mono", "Poly"});
    ASSERT_EQ (sorted (shownPatches (*view)), sorted ({"bass 2", "Lead", "Keys", "Duo"}));

    // A Ctrl-click flips one row.
    view->typesList.flipRowSelection (rowOf (view->typesList, "Mono"));

    // Only Poly is left selected. bass 2 and Lead came in through Mono alone and go, while Duo
    // also holds Poly and must stay.
    EXPECT_EQ (sorted (shownPatches (*view)), sorted ({"Keys", "Duo"}));
    // Two rows, Keys and Duo: removing the Mono matches must not take Duo out, nor leave a second
    // row for it.
    EXPECT_EQ (view->typesFiltered.getNumChildren(), 2);
}

TEST_F (PatchLibraryTest, TheColumnsOfferOnlyTheValuesLeftToThem)
{
    auto view = makeLibraryView();
    EXPECT_EQ (rowTexts (view->collectionList), juce::StringArray ({"ALL", "Factory", "Keys & Co", "User"}));

    selectRows (view->collectionList, {"Factory"});

    // Only the three Factory patches feed the columns to the right now, so values found solely in
    // other collections, such as the category "Lead" or the type "Poly", are gone.
    EXPECT_EQ (rowTexts (view->categoryList), juce::StringArray ({"ALL", "Bass", "Pads"}));
    EXPECT_EQ (rowTexts (view->typesList), juce::StringArray ({"ALL", "Bass", "Mono", "Pad"}));
    // Row 0 is ALL. A column nobody has chosen in stays on it when its rows are replaced.
    EXPECT_TRUE (view->typesList.isRowSelected (0));
}

TEST_F (PatchLibraryTest, TheAndOrChoiceIsStoredAndANewViewStartsWithIt)
{
    {
        auto view = makeLibraryView();
        EXPECT_EQ (view->typesAndOrButton.getButtonText(), "OR");
        selectRows (view->typesList, {"Mono", "Poly"});

        // triggerClick only posts the click, so the button's handler has not run before the pump.
        view->typesAndOrButton.triggerClick();
        pump();

        EXPECT_EQ (props().getChildWithName (PTB_Props::andOrStates)[PTB_Props::typeAndFilterState].toString(), "and");
        EXPECT_TRUE (view->typesAndMode);
        EXPECT_EQ (view->typesAndOrButton.getButtonText(), "AND");
        // The column filters again under the new mode, with its rows still selected.
        EXPECT_EQ (shownPatches (*view), juce::StringArray ({"Duo"}));
        EXPECT_EQ (view->typesList.getNumSelectedRows(), 2);
        // The running Timbres switch keeps its own state.
        EXPECT_EQ (view->timbresAndOrButton.getButtonText(), "OR");
    }

    // The first view ended with the block above, so what this one shows can come only from the
    // stored properties and the view state.
    auto rebuilt = makeLibraryView();
    EXPECT_EQ (rebuilt->typesAndOrButton.getButtonText(), "AND");
    // Only the Types switch was clicked, yet both start as AND: a new view takes both modes from
    // the one stored choice.
    EXPECT_EQ (rebuilt->timbresAndOrButton.getButtonText(), "AND");
    EXPECT_TRUE (rebuilt->typesAndMode && rebuilt->timbresAndMode);
    // The stored selection came back and is filtered under AND.
    EXPECT_EQ (shownPatches (*rebuilt), juce::StringArray ({"Duo"}));
}

TEST_F (PatchLibraryTest, SearchLooksAtTheChosenFieldAndTheChoiceIsRestored)
{
    {
        auto view = makeLibraryView();
        // With true the editor posts its change message instead of calling its listeners directly,
        // so the search runs during the pump.
        view->patchHeader.searchBar.setText ("bass", true);
        pump();
        // The term also finds "Bass 10", so case is ignored, and the search starts out looking at
        // patch names.
        EXPECT_EQ (sorted (shownPatches (*view)), sorted ({"bass 2", "Bass 10"}));
        EXPECT_EQ ((*viewState)[halvane::ptb::GUIProperties::searchBarText].toString(), "bass");

        // "Author" in the search options.
        view->patchHeader.searchBar.onSearchTypeChanged (2);
        // The text is still "bass", but no author contains it. Changing the field has to search
        // again by itself, without new typing and without a pump.
        EXPECT_TRUE (shownPatches (*view).isEmpty());
        view->patchHeader.searchBar.setText ("MIR", true);
        pump();
        EXPECT_EQ (shownPatches (*view), juce::StringArray ({"Duo"}));
        EXPECT_EQ ((int)props().getChildWithName (PTB_Props::searchBarState)[PTB_Props::id], 2);
    }

    // The term and the chosen field are kept in different places, the term in the view state and
    // the field's id in the GUI properties. Both have to come back for Duo to be found.
    auto rebuilt = makeLibraryView();
    EXPECT_EQ (rebuilt->patchHeader.searchBar.getText(), "MIR");
    EXPECT_EQ (rebuilt->patchHeader.searchBar.optionsPopup.selectedItemId, 2);
    EXPECT_EQ (shownPatches (*rebuilt), juce::StringArray ({"Duo"}));
}

TEST_F (PatchLibraryTest, ATildeSearchesTheWholeLibraryForTheRestOfTheTerm)
{
    auto view = makeLibraryView();
    selectRows (view->collectionList, {"User"});
    ASSERT_EQ (sorted (shownPatches (*view)), sorted ({"Lead", "ALL"}));

    view->patchHeader.searchBar.setText ("keys", true);
    pump();
    EXPECT_TRUE (shownPatches (*view).isEmpty()) << "a plain search stays within the columns";

    view->patchHeader.searchBar.setText ("~keys", true);
    pump();
    // Keys lies outside the selected collection "User", so the tilde overrides the columns. Duo is
    // in the collection "Keys & Co" and the category "Keys" but stays out, because only the chosen
    // field, the name, is searched.
    EXPECT_EQ (shownPatches (*view), juce::StringArray ({"Keys"}));

    // A lone "~" lists the whole library; the columns changing keep it so.
    view->patchHeader.searchBar.setText ("~", true);
    pump();
    EXPECT_EQ (shownPatches (*view).size(), 7);
    // Choosing a category filters the columns again, which would leave fewer patches if the tilde
    // were not applied after it.
    selectRows (view->categoryList, {"Lead"});
    EXPECT_EQ (shownPatches (*view).size(), 7);
}

TEST_F (PatchLibraryTest, SortOrders)
{
    struct SortCase
    {
        const char* item; // nullptr: a fresh view's default
        juce::StringArray expected;
    };
    // Names compare without case and with numbers by value, so "bass 2" comes before "Bass 10"
    // from A to Z. The Favourites and Alpha orders move their own patches to the front and sort
    // both groups from A to Z: Bass 10 and Pads Warm are the favourites, Bass 10 and Keys the
    // alpha patches.
    const std::vector<SortCase> cases{
        {nullptr, {"Bass 10", "Keys", "ALL", "bass 2", "Duo", "Lead", "Pads Warm"}},
        {"A - Z", {"ALL", "bass 2", "Bass 10", "Duo", "Keys", "Lead", "Pads Warm"}},
        {"Z - A", {"Pads Warm", "Lead", "Keys", "Duo", "Bass 10", "bass 2", "ALL"}},
        {"Favourites", {"Bass 10", "Pads Warm", "ALL", "bass 2", "Duo", "Keys", "Lead"}},
        {"Alpha Patches", {"Bass 10", "Keys", "ALL", "bass 2", "Duo", "Lead", "Pads Warm"}},
    };

    // One view serves the whole table, so the case without a menu item must stay first; after any
    // choice the default order could no longer be seen.
    auto view = makeLibraryView();
    EXPECT_EQ (getPopupItemTexts (view->sortPopup), juce::StringArray ({"A - Z", "Z - A", "Favourites", "Alpha Patches"}));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item != nullptr ? c.item : "default");

        if (c.item != nullptr)
            ASSERT_TRUE (runPopupItem (view->sortPopup, c.item));

        // Compared without sorting, unlike in the other tests, since the order itself is what is
        // checked.
        EXPECT_EQ (shownPatches (*view), c.expected);
    }

    // The order is stored and a new view uses it.
    ASSERT_TRUE (runPopupItem (view->sortPopup, "Z - A"));
    // The view is destroyed first, so the next one has to take its order from the stored id. Its
    // first row is enough to tell: of the orders above, only Z - A starts with "Pads Warm".
    view.reset();
    EXPECT_EQ ((int)props().getChildWithName (PTB_Props::patchSortState)[PTB_Props::id], 2);
    EXPECT_EQ (shownPatches (*makeLibraryView()).getReference (0), "Pads Warm");
}

TEST_F (PatchLibraryTest, ColumnSelectionsComeBackByTextAfterTheLibraryChanged)
{
    {
        auto view = makeLibraryView();
        selectRows (view->collectionList, {"Factory", "User"});
        selectRows (view->typesList, {"Bass", "Mono"});
    }

    // A new collection sorts before "Factory", so the stored row numbers would now name other rows.
    addPatchesAndRescan ({{"Arp", "Acid", "Seq", "Bass,", "Dark,", false, 0, true}});
    auto view = makeLibraryView();

    // Collection restores its last stored row only ("User"); of the stored types the one still
    // listed under it ("Mono") comes back by its text.
    EXPECT_FALSE (view->collectionList.isRowSelected (rowOf (view->collectionList, "Factory")));
    EXPECT_TRUE (view->collectionList.isRowSelected (rowOf (view->collectionList, "User")));
    // Below ALL, the collections were rows 1 Factory, 2 Keys & Co and 3 User. With Acid added they
    // are rows 2 to 4, so restoring by number would have picked Acid and Keys & Co.
    EXPECT_FALSE (view->collectionList.isRowSelected (rowOf (view->collectionList, "Acid")));
    EXPECT_EQ (view->collectionList.getNumSelectedRows(), 1);
    EXPECT_EQ (selectedTexts (view->typesList), (juce::StringArray { "Mono" }));
    // "User" holds Lead and ALL, and of these only Lead has the type Mono.
    EXPECT_EQ (sorted (shownPatches (*view)), sorted ({"Lead"}));
}

TEST_F (PatchLibraryTest, CollectionAndCategoryRestoreTheirLastStoredRowTypesAndTimbresEveryRow)
{
    // The texts go straight into the view state before the view is built, so restoring is tested
    // apart from saving. The last entries fit together: Lead is in "User", has the category "Lead"
    // and holds both types, so none of them is filtered away by a column to its left.
    viewState->setProperty ("colLBState", juce::Array<juce::var> { "Factory", "User" }, nullptr);
    viewState->setProperty ("catLBState", juce::Array<juce::var> { "Pads", "Lead" }, nullptr);
    viewState->setProperty ("typLBState", juce::Array<juce::var> { "Lead", "Mono" }, nullptr);
    auto view = makeLibraryView();

    EXPECT_EQ (selectedTexts (view->collectionList), (juce::StringArray { "User" }));
    EXPECT_EQ (selectedTexts (view->categoryList), (juce::StringArray { "Lead" }));
    EXPECT_EQ (selectedTexts (view->typesList), (juce::StringArray { "Lead", "Mono" }));
}

TEST_F (PatchLibraryTest, LayoutFollowsTheProgramChangeColumn)
{
    auto view = makeLibraryView();
    // 1200 x 600, five columns: tag width trunc(0.185 x 1200) = 222, patch width trunc(0.26 x 1200) = 312.
    EXPECT_EQ (view->collectionHeader.getBounds(), juce::Rectangle<int> (0, 0, 222, 60));
    EXPECT_EQ (view->collectionList.getBounds(), juce::Rectangle<int> (0, 60, 222, 540));
    // Three tag columns lie to its left: 3 x 222 = 666. The patch list follows at 4 x 222 = 888
    // and its 312 pixels end exactly at 1200; the lists are 600 - 60 = 540 high.
    EXPECT_EQ (view->timbresList.getX(), 666);
    EXPECT_EQ (view->whiteBorder.getBounds(), view->timbresList.getBounds());
    EXPECT_EQ (view->patchList.getBounds(), juce::Rectangle<int> (888, 60, 312, 540));
    EXPECT_FALSE (view->programChangeList.isVisible());
    EXPECT_FALSE (view->clearSlotsButton.isVisible());
    EXPECT_TRUE (view->clearSlotsButton.getBounds().isEmpty());

    view->setShowProgramChange (true);

    EXPECT_EQ (view->columnCount, 6.0f);
    EXPECT_TRUE (view->programChangeList.isVisible());
    EXPECT_TRUE (view->patchList.programChangeShown);
    // The sixth column has to fit into the same 1200 pixels, so the others give up width for it;
    // the checks look at the right edge and not at exact widths.
    EXPECT_EQ (view->programChangeList.getRight(), 1200);
    EXPECT_EQ (view->clearSlotsButton.getRight(), 1200);
    EXPECT_GT (view->clearSlotsButton.getWidth(), 0);
    EXPECT_GT (view->sortButton.getWidth(), 0);
}

TEST_F (PatchLibraryTest, ClearAllSlotsAsksFirst)
{
    auto view = makeLibraryView();
    auto slots = view->programChangeList.getSlots();
    // Slot 3 gets a name and a path, so that both Cancel (the path is kept) and Clear (both are
    // reset) have something to show.
    slots.getChild (3).setProperty (PTB_Props::assignedPatch, "Lead", nullptr);
    slots.getChild (3).setProperty (PTB_Props::path, pathOf ("Lead"), nullptr);

    view->clearSlotsButton.triggerClick();
    pump();
    auto* alert = dynamic_cast<halvane::gui::AlertWithButtons*> (findTopAlert (alerts));
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getMessage(), "Clear all Program Change assignments?\nThis action cannot be undone.");
    ASSERT_TRUE (clickAlertButton (alerts, "Cancel"));
    EXPECT_EQ (slots.getChild (3)[PTB_Props::path].toString(), pathOf ("Lead"));

    view->clearSlotsButton.triggerClick();
    pump();
    ASSERT_TRUE (clickAlertButton (alerts, "Clear"));
    // The slots are fetched again instead of read through `slots`, so the check sees the tree the
    // list uses now. A cleared slot is named "Empty" and has an empty path.
    EXPECT_EQ (view->programChangeList.getSlots().getChild (3)[PTB_Props::assignedPatch].toString(), "Empty");
    EXPECT_EQ (view->programChangeList.getSlots().getChild (3)[PTB_Props::path].toString(), "");
    // Clearing empties the slots but does not remove them: there is one for each of the 128 MIDI
    // program numbers.
    EXPECT_EQ (view->programChangeList.getSlots().getNumChildren(), 128);
}

TEST_F (PatchLibraryTest, RemovingAPatchRebuildsTheViewAndEmptiesItsSlots)
{
    auto view = makeLibraryView();
    selectRows (view->collectionList, {"Factory"});
    auto slot = view->programChangeList.getSlots().getChild (0);
    slot.setProperty (PTB_Props::assignedPatch, "bass 2", nullptr);
    slot.setProperty (PTB_Props::path, pathOf ("bass 2"), nullptr);

    // No pump follows, so the view must have been rebuilt and the slot emptied by the time this
    // call returns.
    ASSERT_TRUE (library->removePatch (pathOf ("bass 2"), true, true));

    EXPECT_EQ (sorted (shownPatches (*view)), sorted ({"Pads Warm", "Bass 10"}));
    EXPECT_TRUE (view->collectionList.isRowSelected (rowOf (view->collectionList, "Factory")));
    EXPECT_EQ (view->programChangeList.getSlots().getChild (0)[PTB_Props::path].toString(), "");
    EXPECT_EQ (view->programChangeList.getSlots().getChild (0)[PTB_Props::assignedPatch].toString(), "Empty");
}

TEST_F (PatchLibraryTest, FavouriteAndAlphaChangesReachTheOwner)
{
    auto view = makeLibraryView();
    std::vector<std::pair<bool, juce::String>> favourites;
    std::vector<int> alphas;
    view->onFavouriteChanged = [&] (bool on, juce::ValueTree& row) {
        favourites.push_back ({on, PatchLibrary_List::getListData (row)});
    };
    view->onAlphaChanged = [&] (int alpha, juce::ValueTree& row)
    {
        juce::ignoreUnused (row);
        alphas.push_back (alpha);
    };

    // The row is a handle to the list's own data, so changing its properties sets off the view's
    // callbacks as an edit in the list would.
    auto keys = view->patchList.findRowByPath (pathOf ("Keys"));
    keys.setProperty (PatchLibrary_List::favouriteId, true, nullptr);
    keys.removeProperty (PatchLibrary_List::alphaId, nullptr);

    // Exactly one call: the alpha change made after it must not be reported as a favourite change
    // too.
    ASSERT_EQ (favourites.size(), 1u);
    EXPECT_EQ (favourites[0], std::make_pair (true, juce::String ("Keys")));
    // A removed alpha property reaches the owner as -1, which keeps "no alpha" apart from an alpha
    // of 0.
    EXPECT_EQ (alphas, std::vector<int> ({-1}));
}

//==============================================================================
namespace
{
class RefreshTest : public PatchLibraryTest
{
public:
    // The name becomes both the file name and the patch name. It goes into the XML unescaped, so
    // it must not contain quotes, ampersands or angle brackets.
    juce::File writeInvalid (const juce::String& name)
    {
        auto file = folders.user.getChildFile (name + ".xml");
        // A patch without its parameter data.
        file.replaceWithText ("<patch><metadata name=\"" + name + "\" collection=\"User\"/></patch>");
        return file;
    }

    // The refresh works behind an alert with a thread, and the wait ends once the top alert is no
    // longer of that kind, either because a question lies there or because none is left. The short
    // pump after it lets further alerts appear. On a timeout only this helper returns, not the
    // test.
    void refreshAndWait (PatchLibrary& view)
    {
        view.refreshFromPatchFiles();
        ASSERT_TRUE (pumpUntil (
            [this] { return dynamic_cast<halvane::gui::AlertWithThread*> (findTopAlert (alerts)) == nullptr; }, 10000));
        pump (50);
    }

    // Gives an empty text when the top alert is missing or has no buttons, so a check on the
    // message fails with a readable difference instead of following a null pointer.
    juce::String topMessage()
    {
        auto* alert = dynamic_cast<halvane::gui::AlertWithButtons*> (findTopAlert (alerts));
        return alert != nullptr ? alert->getMessage() : juce::String();
    }
};
} // namespace

TEST_F (RefreshTest, NoProblemShowsNoAlertAndSelectsAll)
{
    auto view = makeLibraryView();
    selectRows (view->collectionList, {"User"});

    refreshAndWait (*view);

    EXPECT_EQ (alerts.getNumAlerts(), 0);
    // The refresh drops the "User" selection and goes back to ALL, so patches that were just found
    // are not hidden by an earlier choice.
    EXPECT_TRUE (view->collectionList.isRowSelected (0));
    EXPECT_EQ (view->collectionList.getNumSelectedRows(), 1);
    EXPECT_EQ (shownPatches (*view).size(), 7);
}

TEST_F (RefreshTest, InvalidFilesAreListedAndMovedToTheTrashOnYes)
{
    auto view = makeLibraryView();
    int rebuilt = 0;
    view->onLibraryRebuilt = [&] { ++rebuilt; };
    const auto a = writeInvalid ("a"), b = writeInvalid ("b"), c = writeInvalid ("c");

    refreshAndWait (*view);

    // The owner hears of the rebuild once per refresh, not once per file, and before the question
    // about the invalid files is answered.
    EXPECT_EQ (rebuilt, 1);
    ASSERT_EQ (alerts.getNumAlerts(), 1);
    EXPECT_EQ (topMessage(), "3 invalid patch(es) detected.\nWould you like to move these files to trash?\n\na, b, c, ");

    ASSERT_TRUE (clickAlertButton (alerts, "Yes"));
    EXPECT_FALSE (a.exists() || b.exists() || c.exists());
    EXPECT_EQ (alerts.getNumAlerts(), 0);
}

TEST_F (RefreshTest, FilesThatCannotBeReadAsPatchesAreListedWithTheReason)
{
    struct Skipped
    {
        const char* fileName;
        std::function<bool (const juce::File&)> make;
        const char* line; // the report's line for it
    };

    // Each case makes a different obstacle. Stuck.xml is a named pipe: opening one for reading
    // normally blocks until a writer comes, so the refresh has to look at the kind of file before
    // reading it, or it would hang here.
    const Skipped cases[] = {
        { "Stuck.xml", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; }, "Stuck.xml: it is not a regular file" },
        { "Empty.xml", [] (const juce::File& f) { return f.create().wasOk(); }, "Empty.xml: it is empty" },
        { "Half.xml", [] (const juce::File& f) { return f.replaceWithText ("<patch><metadata name=\"Half\""); }, "Half.xml: it is not well-formed XML" },
        { "Other.xml", [] (const juce::File& f) { return f.replaceWithText ("<song/>"); }, "Other.xml: it is not a patch (its root element is <song>)" },
        { "Bare.xml", [] (const juce::File& f) { return f.replaceWithText ("<patch/>"); }, "Bare.xml: the patch has no metadata" },
        { "Caf-in-Latin-1.xml", // made as "Caf\xe9.xml", its name in Latin-1 bytes
          [] (const juce::File& f)
          {
              // The path is built from raw bytes and passed to open, because the lone byte E9 is
              // not valid UTF-8 and would not survive in a juce::String. The report shows U+FFFD,
              // the three bytes EF BF BD, in its place.
              const auto path = f.getParentDirectory().getFullPathName().toStdString() + "/Caf\xe9.xml";
              const auto handle = ::open (path.c_str(), O_CREAT | O_WRONLY, 0644);
              return handle >= 0 && ::close (handle) == 0;
          },
          "Caf\xef\xbf\xbd.xml: its name is not valid UTF-8 (rename the file to list it)" },
        { "Locked",
          [] (const juce::File& f)
          {
              // Here the given path serves as a folder with a good patch inside. It is written
              // before the mode is set to 0, since nothing can be put into the folder afterwards.
              writePatch (f, "Hidden Away", "User");
              return ::chmod (f.getFullPathName().toRawUTF8(), 0) == 0;
          },
          "Locked: this folder cannot be opened (Permission denied), so no patch in it is listed" },
    };

    for (const auto& c : cases)
        ASSERT_TRUE (c.make (folders.user.getChildFile (juce::CharPointer_UTF8 (c.fileName)))) << c.fileName;

    auto view = makeLibraryView();
    {
        // Root opens a folder of mode 0 all the same, so the Locked case needs the permission
        // checks to apply during the refresh. The folder gets its mode back right after, as its
        // contents could not be listed or removed otherwise.
        const ScopedFilePermissionChecks permissionsHold;
        refreshAndWait (*view);
    }
    ::chmod (folders.user.getChildFile ("Locked").getFullPathName().toRawUTF8(), 0755);

    ASSERT_EQ (alerts.getNumAlerts(), 1);
    const auto message = topMessage();
    // Six files and one folder: the locked folder counts as one entry, whatever it holds.
    EXPECT_TRUE (message.startsWith ("7 file(s) in the patch folders could not be read as patches and are not listed:")) << message;

    for (const auto& c : cases)
        EXPECT_TRUE (message.contains (juce::CharPointer_UTF8 (c.line))) << c.fileName << "\n" << message;

    EXPECT_EQ (shownPatches (*view).size(), 7) << "the good patches are listed as before";
}

TEST_F (RefreshTest, AFailedTrashIsReportedNeverCountedAsDone)
{
    auto view = makeLibraryView();
    const auto a = writeInvalid ("a");
    refreshAndWait (*view);
    // Set after the refresh, so that only the move started by "Yes" fails. The file must then
    // still be there and the error must name its full path.
    library->trashWorks = false;

    ASSERT_TRUE (clickAlertButton (alerts, "Yes"));

    EXPECT_TRUE (a.existsAsFile());
    auto* alert = dynamic_cast<halvane::gui::AlertWithButtons*> (findTopAlert (alerts));
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitle(), "ERROR");
    EXPECT_TRUE (alert->getMessage().contains (a.getFullPathName()));
}

TEST_F (RefreshTest, NoKeepsTheInvalidFiles)
{
    auto view = makeLibraryView();
    const auto a = writeInvalid ("a");
    refreshAndWait (*view);
    ASSERT_TRUE (clickAlertButton (alerts, "No"));
    EXPECT_TRUE (a.existsAsFile());
}

TEST_F (RefreshTest, NameListsStopAfterElevenNamesAndCountOnTheirOwn)
{
    auto view = makeLibraryView();
    const auto copies = folders.user.getChildFile ("copies");
    copies.createDirectory();

    // Fifteen more files holding "Lead" of "User"; they sort after the original.
    for (int i = 0; i < 15; ++i)
        writePatch (copies, "dup" + juce::String (i).paddedLeft ('0', 2), makePatch ("Lead", "User"));

    for (const auto* name : {"x", "y", "z"})
        writeInvalid (name);

    refreshAndWait (*view);

    // Both alerts are open together; the invalid question can be read without closing the warning
    // beneath it.
    ASSERT_EQ (alerts.getNumAlerts(), 2);

    // The duplicates warning comes first, the invalid question over it.
    auto* duplicates = dynamic_cast<halvane::gui::AlertWithButtons*> (alerts.getAlert (0));
    ASSERT_NE (duplicates, nullptr);
    EXPECT_EQ (duplicates->getTitle(), "WARNING");
    // Fifteen are counted but eleven named, dup00 to dup10, and "..." stands for the other four.
    // The original Lead is the version that stays available and is not counted.
    EXPECT_EQ (duplicates->getMessage(),
               "15 patch(es) with identical Name and Collection detected.\nOnly one version of these patches will be available. "
               "Consider renaming the patches or saving them into unique collections.\n\n"
               "dup00, dup01, dup02, dup03, dup04, dup05, dup06, dup07, dup08, dup09, dup10, ...");
    // The three invalid files have a count and a name list of their own, so the long list of
    // duplicates does not shorten theirs.
    EXPECT_EQ (topMessage(), "3 invalid patch(es) detected.\nWould you like to move these files to trash?\n\nx, y, z, ");
}

TEST (PatchLibraryNames, DisplayNamesDropOnlyARealExtension)
{
    EXPECT_EQ (PatchLibrary::getDisplayName (juce::File ("/P/loose.xml")), "loose");
    // A leading dot starts a hidden file's name and not an extension; without this rule the name
    // would come out empty.
    EXPECT_EQ (PatchLibrary::getDisplayName (juce::File ("/P/.hidden")), ".hidden");
    EXPECT_EQ (PatchLibrary::getDisplayName (juce::File ("/P/noext")), "noext");
    // The dot belongs to the folder, so only the last part of the path may be searched for an
    // extension.
    EXPECT_EQ (PatchLibrary::getDisplayName (juce::File ("/My.Sounds/pad")), "pad");
}

TEST_F (RefreshTest, LegacyPatchesAreOfferedFirstAndNoSkipsTheRest)
{
    // Stands in for an instrument that has legacy patches: it reports two on each refresh and only
    // notes the folder it is told to convert into.
    struct LegacyView : PatchLibrary
    {
        using PatchLibrary::PatchLibrary;
        int getNumLegacyPatches() const override { return 2; }
        void convertLegacyPatches (halvane::gui::AlertWithThread*, const juce::String& folder) override
        {
            convertedInto = folder;
        }
        juce::String convertedInto;
    };

    // Built by hand because makeLibraryView would give a plain view. The parent does not take
    // ownership, so the view still ends with this pointer.
    auto view = std::make_unique<LegacyView> (*patchManager, viewState, &alerts);
    parent.addAndMakeVisible (*view);
    writeInvalid ("a");
    refreshAndWait (*view);

    // The invalid file "a" was found as well, but its question waits until the legacy one is
    // answered.
    ASSERT_EQ (alerts.getNumAlerts(), 1);
    EXPECT_EQ (topMessage(), "2 legacy patches/banks detected.\n Would you like to convert them to be compatible with this "
                             "instrument?\n(These will be saved into your default save location).");
    ASSERT_TRUE (clickAlertButton (alerts, "Yes"));
    // "Yes" first runs the conversion, so the next question comes at an unknown time and is waited
    // for instead of read at once.
    ASSERT_TRUE (pumpUntil ([&] { return topMessage().startsWith ("1 invalid"); }, 10000));
    EXPECT_EQ (view->convertedInto, folders.user.getFullPathName());

    ASSERT_TRUE (clickAlertButton (alerts, "No"));
    refreshAndWait (*view);
    ASSERT_TRUE (clickAlertButton (alerts, "No"));
    pump (50);
    // "a.xml" is still in the folder, since it was kept with "No" above. Declining the conversion
    // therefore ends the whole round of questions, and not just the legacy one.
    EXPECT_EQ (alerts.getNumAlerts(), 0);
}

/** Benchmark, not run by default (speed is not a test verdict). Run with
    --gtest_also_run_disabled_tests --gtest_filter='*Benchmark*'; OSMIRA_LIBRARY_PATCHES (1000)
    chooses the library size. */
TEST_F (PatchLibraryTest, DISABLED_FilterBenchmark)
{
    const auto* requested = std::getenv ("OSMIRA_LIBRARY_PATCHES");
    // Text that is not a number reads as 0 and is raised to 1, so the library gets at least one
    // generated patch.
    const auto count = requested != nullptr ? juce::jmax (1, juce::String (requested).getIntValue()) : 1000;
    const char* types[] = {"Bass,", "Lead,Mono,", "Pad,Poly,", "Keys,Poly,", "Fx,"};
    const char* timbres[] = {"Dark,", "Warm,Bright,", "Bright,", "Soft,Dark,"};
    std::vector<TestPatch> patches;

    // The tags repeat with different periods, so they mix across the collections. Patch 10, for
    // example, gets C2 (10 % 8), Cat10, "Bass," (10 % 5 = 0) and "Bright," (10 % 4 = 2), and is no
    // favourite, as 10 % 7 is 3.
    for (int i = 0; i < count; ++i)
        patches.push_back ({"P" + juce::String (i), "C" + juce::String (i % 8), "Cat" + juce::String (i % 12), types[i % 5],
                            timbres[i % 4], i % 7 == 0, 0, true});

    addPatchesAndRescan (patches);
    const auto milliseconds = [] { return juce::Time::getMillisecondCounterHiRes(); };
    // The clock starts after the patches are written and scanned, so only the work of the view is
    // timed.
    const auto start = milliseconds();
    auto view = makeLibraryView();
    const auto built = milliseconds();
    selectRows (view->collectionList, {"C2"});
    const auto collection = milliseconds();
    // Mono first occurs in C2 with P26 (26 % 8 = 2, 26 % 5 = 1), so this step needs at least 27
    // patches to find both rows.
    selectRows (view->typesList, {"Mono", "Poly"});
    const auto types2 = milliseconds();
    // The text is set without a message and the handler called directly, so the search runs inside
    // the timed span and not in a later turn of the message loop.
    view->patchHeader.searchBar.setText ("~P1", false);
    view->textEditorTextChanged (view->patchHeader.searchBar);
    const auto searched = milliseconds();

    std::cout << library->getLibrary().getNumChildren() << " patches: view built in " << built - start
              << " ms, a collection chosen in " << collection - built << " ms, two types in " << types2 - collection
              << " ms, a whole-library search in " << searched - types2 << " ms" << std::endl;
}
