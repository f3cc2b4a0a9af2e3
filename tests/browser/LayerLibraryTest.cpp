/*
 * Checks the page around the layer list: the collection and category columns that filter it, the
 * search field, the stored sort order and the layout. Filter and search tests drive the page's own
 * controls and read the result back from the rows. The chosen sort order lives in a child of the
 * manager's GUI properties, apart from the one for patches, so it is shared between pages and
 * survives a new processor. The layout test compares exact bounds at two page sizes.
 */
#include "BrowserFixture.h"

#include "HV_Shared_Lib/ptb/PTB_Props.h"

namespace osmira::testing
{
TEST_F (LayerLibraryFixture, TheCategoryColumnListsEachLayerCategoryOnceAndTheTagColumnsFilterTheLayers)
{
    // Plain has an empty category. It adds no row to the category column, yet its two layers are
    // listed like the others, which makes eight rows from four patches.
    savePatches ({{"Sub", "Factory", "Bass"}, {"Plain", "Factory", ""}, {"Air", "User", "Pad"}, {"Growl", "User", "Bass"}});
    auto page = makeLayerLibrary();

    EXPECT_EQ (BrowserFixture::rowTexts (page->categoryList), (juce::StringArray{"ALL", "Bass", "Pad"}));
    EXPECT_EQ (layerRows (page->layerList).size(), 8);

    page->collectionList.selectRow (BrowserFixture::rowOf (page->collectionList, "Factory"));
    EXPECT_EQ (layerRows (page->layerList), (juce::StringArray{"Plain/1", "Plain/2", "Sub/1", "Sub/2"}));

    // Going back to row 0 lifts the Factory filter. Growl is a User patch and would otherwise be
    // missing from the Bass rows.
    page->collectionList.selectRow (0);
    page->categoryList.selectRow (BrowserFixture::rowOf (page->categoryList, "Bass"));
    EXPECT_EQ (layerRows (page->layerList), (juce::StringArray{"Growl/1", "Growl/2", "Sub/1", "Sub/2"}));
}

TEST_F (LayerLibraryFixture, TheSearchMatchesPatchNamesWithinTheFilterAndATildeSearchesEveryLayer)
{
    savePatches (
        {{"Brightness", "User", "Pad"}, {"Fabric", "User", "Pad"}, {"Pad", "User", "Pad"}, {"Brick", "Factory", "Keys"}});
    auto page = makeLayerLibrary();
    page->collectionList.selectRow (BrowserFixture::rowOf (page->collectionList, "User"));

    // Setting the text with false sends no change message, so the handler is called by hand on the
    // next line.
    page->layerHeader.layerSearchBar.setText ("bri", false);
    page->textEditorTextChanged (page->layerHeader.layerSearchBar);
    // The text may stand anywhere in the name and case is ignored: Fabric matches through its
    // middle. Brick matches too, but it belongs to Factory and the User filter holds it back.
    EXPECT_EQ (layerRows (page->layerList), (juce::StringArray{"Brightness/1", "Brightness/2", "Fabric/1", "Fabric/2"}));
    EXPECT_EQ ((*viewState)[halvane::ptb::GUIProperties::searchBarText].toString(), "bri");

    // The tilde is not part of the searched text. It lifts the column filter for this search, so
    // Brick appears although User is still selected.
    page->layerHeader.layerSearchBar.setText ("~bri", false);
    page->textEditorTextChanged (page->layerHeader.layerSearchBar);
    EXPECT_EQ (layerRows (page->layerList),
               (juce::StringArray{"Brick/1", "Brick/2", "Brightness/1", "Brightness/2", "Fabric/1", "Fabric/2"}));
}

TEST_F (LayerLibraryFixture, TheLayerSortOrderIsStoredApartFromThePatchSortOrder)
{
    savePatches ({{"Alpha", "User", "Pad"}, {"Zeta", "User", "Pad"}});
    auto page = makeLayerLibrary();
    auto props = manager().getGuiProperties();
    ASSERT_NE (props, nullptr);
    // Looked up without being created, so a valid child means that it was there once the page had
    // been made.
    auto layerSort = props->getChildWithName ("layer_sort_state");
    auto patchSort = props->getOrCreateChildWithName (halvane::ptb::PTB_Props::patchSortState, nullptr);
    ASSERT_TRUE (layerSort.isValid());
    const auto patchSortBefore = patchSort[halvane::ptb::PTB_Props::id];

    EXPECT_EQ (getPopupItemTexts (page->sortPopup), (juce::StringArray{"A - Z", "Z - A", "Favourites", "Alpha Patches"}));
    ASSERT_TRUE (runPopupItem (page->sortPopup, "Z - A"));
    // The stored number is the id of the menu item, and the same number is the list's sort type.
    EXPECT_EQ ((int)layerSort["id"], 2);
    EXPECT_EQ (patchSort[halvane::ptb::PTB_Props::id], patchSortBefore);
    EXPECT_EQ (layerRows (page->layerList), (juce::StringArray{"Zeta/2", "Zeta/1", "Alpha/2", "Alpha/1"}));
    EXPECT_EQ (page->sortPopup.selectedItemId, 2);

    // Type 1 is A - Z. If the layer list followed the patch order, Alpha/1 would now be in the
    // first row.
    patchSort.setProperty (halvane::ptb::PTB_Props::id, 1, nullptr);
    EXPECT_EQ (layerRows (page->layerList).getReference (0), "Zeta/2") << "the patch sort order leaves the layers alone";

    auto second = makeLayerLibrary();
    EXPECT_EQ (layerRows (second->layerList).getReference (0), "Zeta/2") << "a new page starts with the stored layer order";
}

TEST (LayerLibrarySortOrder, TheLayerSortOrderChosenIsThereWhenThePlugInIsOpenedAgain)
{
    // Declared first and so destroyed last: both processors run within the same home, and the
    // second finds what the first stored there.
    ScopedTestHome home;
    halvane::ptb::LookAndFeel lookAndFeel;
    juce::Component parent;
    halvane::gui::AlertManager alerts{&parent};
    auto viewState = std::make_shared<juce::ValueTree> (halvane::ptb::GUIProperties::createDefaults());
    // Kept outside the block because it is compared after the first processor is gone.
    juce::var patchSortBefore;
    {
        PluginProcessor processor;
        auto props = processor.getPatchManager().getGuiProperties();
        patchSortBefore = props->getChildWithName (halvane::ptb::PTB_Props::patchSortState)[halvane::ptb::PTB_Props::id];
        osmira::components::LayerLibrary page (processor.getPatchManager(), viewState, &alerts);
        // The block ends right after the choice. Page and processor are destroyed, the page first,
        // so the second pair can't take the order from a live object.
        ASSERT_TRUE (runPopupItem (page.sortPopup, "Alpha Patches"));
    }

    PluginProcessor processor;
    osmira::components::LayerLibrary page (processor.getPatchManager(), viewState, &alerts);
    auto props = processor.getPatchManager().getGuiProperties();
    EXPECT_EQ ((int)props->getChildWithName ("layer_sort_state")["id"], 4);
    EXPECT_EQ (page.layerList.sortType, 4);
    EXPECT_EQ (page.sortPopup.selectedItemId, 4);
    EXPECT_EQ (props->getChildWithName (halvane::ptb::PTB_Props::patchSortState)[halvane::ptb::PTB_Props::id], patchSortBefore);
}

TEST_F (LayerLibraryFixture, ThePageShowsThreeColumnsAndHidesTheRest)
{
    auto page = makeLayerLibrary();

    for (auto* hidden : std::initializer_list<juce::Component*>{&page->typesList, &page->timbresList, &page->patchList,
                                                                &page->refreshButton, &page->collectionMenuButton})
        EXPECT_FALSE (hidden->isVisible());

    // At 400 wide, the first two columns take 200 each and nothing is left for the layers. The top
    // 70 pixels belong to the headers, which leaves 230 of the 300 in height.
    page->setSize (400, 300);
    EXPECT_EQ (page->collectionList.getBounds(), juce::Rectangle<int> (0, 70, 200, 230));
    EXPECT_EQ (page->categoryList.getWidth(), 200);
    EXPECT_EQ (page->layerList.getWidth(), 0);

    page->setSize (900, 600);
    EXPECT_EQ (page->categoryList.getWidth(), 240);
    // The layer list takes what remains: it starts at 440 and is 460 wide, which adds up to 900.
    // The sort button ends at 892, 8 short of the right edge.
    EXPECT_EQ (page->layerList.getBounds(), juce::Rectangle<int> (440, 70, 460, 530));
    EXPECT_EQ (page->sortButton.getBounds(), juce::Rectangle<int> (856, 8, 36, 53));

    // The layer search field sits in the header's middle half, its clear button against its right edge.
    auto& search = page->layerHeader.layerSearchBar;
    // In header coordinates: a quarter of 460 is 115 and half of it is 230. With 14 above and 42
    // in height, 14 are left below in a header of 70.
    EXPECT_EQ (search.getBounds(), juce::Rectangle<int> (115, 14, 230, 42));
    EXPECT_EQ (search.clearButton.getRight(), search.getWidth());
    EXPECT_EQ (search.clearButton.getY(), 8);
    EXPECT_EQ (search.clearButton.getHeight(), 26);
    // About one and a half times the height of 26; the tolerance of 1 allows for rounding.
    EXPECT_NEAR (search.clearButton.getWidth(), 39, 1);
    EXPECT_FALSE (search.optionsButton.isVisible());
    EXPECT_TRUE (page->patchHeader.searchBar.getBounds().isEmpty());
}
} // namespace osmira::testing
