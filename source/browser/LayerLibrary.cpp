/*
 * Feeds the layer column from the layer library while reusing the base page's collection and
 * category filtering. A refresh rebuilds the tags and the filtered trees, and populatePatchList
 * then turns the filtered entries into rows, applying the name search, the sort order and the
 * current selection. Sorting is driven by state: the menu only writes the chosen order to the view
 * state, and the property listener applies it.
 */
#include "LayerLibrary.h"

#include "HV_Shared_Lib/ptb/GUIProperties.h"
#include "browser/BrowserIdentifiers.h"
#include "patches/LibraryManager.h"
#include "patches/PatchManager.h"

namespace osmira::components
{
// The library manager is declared before the layer list, so it is already set when the list's
// constructor receives it. It is null if the base's library has another type, in which case the
// base's own tree is used.
LayerLibrary::LayerLibrary (halvane::ptb::PatchManager& patches, std::shared_ptr<juce::ValueTree>& state,
                            halvane::gui::AlertManager* alerts)
    : PatchLibrary (patches, state, alerts), libraryManager (dynamic_cast<osmira::LibraryManager*> (metadataLibrary)),
      layerList (ids::LayerValueTree.toString(), dynamic_cast<osmira::PatchManager*> (&patches), libraryManager)
{
    layerHeader.layerSearchBar.addListener (this);
    layerList.getListTree().addListener (this);

    // These base widgets are hidden rather than removed, since the refresh methods still work on
    // several of them.
    for (juce::Component* hidden :
         std::initializer_list<juce::Component*>{&typesHeader, &timbresHeader, &patchHeader, &typesList, &timbresList, &patchList,
                                                 &collectionMenuButton, &refreshButton, &typesAndOrButton, &timbresAndOrButton})
        hidden->setVisible (false);

    layerHeader.showSearchBar = true;
    layerHeader.layerSearchBar.setText (
        viewState != nullptr ? (*viewState)[halvane::ptb::GUIProperties::searchBarText].toString() : juce::String(), true);
    addAndMakeVisible (layerHeader);

    layerList.columnPosition = 1;
    layerList.programChangeShown = viewState != nullptr && (bool)(*viewState)[halvane::ptb::GUIProperties::showProgChange];
    addAndMakeVisible (layerList);

    initialiseSortPopup();
    connectValueTreeListeners();
    restoreListSelections();
}

LayerLibrary::~LayerLibrary()
{
    layerHeader.layerSearchBar.removeListener (this);
    layerList.getListTree().removeListener (this);
}

void LayerLibrary::initialiseSortPopup()
{
    sortPopup.menu.clear();

    // An item's number is stored as the sort type and reaches the list's comparator unchanged, so
    // the order of these texts must agree with the values of the sort comparators.
    for (const auto* text : {"A - Z", "Z - A", "Favourites", "Alpha Patches"})
        sortPopup.menu.addItem (juce::PopupMenu::Item (text));

    // Numbering has to come before the loop, because each action captures its item's id by value.
    sortPopup.numberItems();

    for (juce::PopupMenu::MenuItemIterator it (sortPopup.menu, true); it.next();)
    {
        auto& item = it.getItem();
        item.action = [this, id = item.itemID]
        {
            if (browserProps == nullptr)
                return;

            if (auto sortState = browserProps->getChildWithName (ids::layer_sort_state); sortState.isValid())
                sortState.setProperty (ids::id, id, nullptr);
        };
    }

    sortButton.toFront (false);
}

void LayerLibrary::connectValueTreeListeners()
{
    // Only the layer sort order concerns this page; the patch browser's sort and search modes do not.
    propsListener.onPropertyChanged = [this] (juce::ValueTree& tree, const juce::Identifier& property)
    {
        // Whichever property changed is read as the sort type, so this tree should hold nothing
        // but the order.
        if (tree.hasType (ids::layer_sort_state))
            setSortType ((int)tree[property]);
    };

    if (browserProps != nullptr)
        propsListener.notifyAllProperties (true);
}

juce::ValueTree& LayerLibrary::getMetadataLibraryTree()
{
    return libraryManager != nullptr ? libraryManager->getLayerLibrary() : PatchLibrary::getMetadataLibraryTree();
}

// The layer number is appended after a line break, so two layers of one patch stay distinct even
// where the base identity is the same for both.
juce::String LayerLibrary::getEntryIdentity (const juce::ValueTree& entry) const
{
    return PatchLibrary::getEntryIdentity (entry) + "\n" + entry[ids::id].toString();
}

void LayerLibrary::refreshListBoxes()
{
    layerList.refreshContent();

    for (auto* list : {&collectionList, &categoryList, &typesList, &timbresList})
        list->refreshContent();

    patchList.refreshContent();
}

void LayerLibrary::refreshAllLists()
{
    layerList.getListTree().removeAllChildren (nullptr);
    layerList.refreshContent();

    categoryTags.clear();
    typesTags.clear();
    timbresTags.clear();
    PatchLibrary::refreshAllLists();
    // Categories gathered by the base refresh are dropped and collected again from the layer
    // library, without blanks or duplicates.
    categoryTags.clear();

    for (const auto& entry : getMetadataLibraryTree())
    {
        const auto category = entry[ids::category].toString();

        if (category.isNotEmpty() && !categoryTags.contains (category))
            categoryTags.add (category);
    }

    categoryList.setItems (categoryTags);
    populatePatchList (true);
    collectionList.selectRow (0);
}

void LayerLibrary::populatePatchList (bool filtered)
{
    const auto& source = filtered ? timbresFiltered : getMetadataLibraryTree();
    // The extra rows for the loaded patch are forgotten along with the ordinary ones;
    // selectCurrentPatchRow adds one again at the end if it is still needed.
    layerList.clearCurrentLayerItems();
    layerList.getListTree().removeAllChildren (nullptr);
    layerList.refreshContent();

    // The layer search always matches the patch name; a leading "~" only widens it to every layer.
    const auto term = (searchText.startsWith ("~") ? searchText.substring (1) : searchText).toUpperCase();

    // A search for "~bass" becomes "BASS" and matches a patch named "Deep Bass". With the search
    // off, or with "~" alone, every entry passes.
    for (const auto& entry : source)
        if (!searchActive || term.isEmpty() || halvane::ptb::PatchLibrary_List::getListData (entry).toUpperCase().contains (term))
            layerList.addLayerItem (entry);

    layerList.sortList (layerList.sortType);
    layerList.refreshContent();
    layerList.selectCurrentPatchRow();
}

void LayerLibrary::selectPreviousPatch()
{
    layerList.selectPrevious (false);
}

void LayerLibrary::selectNextPatch()
{
    layerList.selectNext (false);
}

void LayerLibrary::selectRandomPatch()
{
    layerList.selectRandom();
}

void LayerLibrary::setSortType (int sortType)
{
    layerList.sortList (sortType);
    sortPopup.selectedItemId = sortType;
    layerList.refreshContent();
}

void LayerLibrary::patchLoadFinished()
{
    // Rebuilds the rows from the existing filter result, because a load can change whether the
    // patch needs an extra row.
    populatePatchList (true);
}

void LayerLibrary::resized()
{
    const auto w = juce::jmax (0, getWidth());
    const auto h = juce::jmax (0, getHeight());
    // At 900 by 600 the columns are 200, 240 and 460 wide under a header of 70, leaving lists 530
    // high. At a width of 400 the first two take 200 each and the layer column gets 0.
    const auto t = juce::jmin (h, 70);
    const auto a = juce::jmin (w, 200);
    const auto b = juce::jmax (0, juce::jmin (w - a, 240));
    const auto c = juce::jmax (0, juce::jmin (w - a - b, w - 440));

    collectionHeader.setBounds (0, 0, a, t);
    categoryHeader.setBounds (a, 0, b, t);
    layerHeader.setBounds (a + b, 0, c, t);

    int x = 0;
    for (auto [list, header] : {std::pair<juce::Component*, juce::Component*>{&collectionList, &collectionHeader},
                                {&categoryList, &categoryHeader},
                                {&layerList, &layerHeader}})
    {
        const auto width = juce::jmax (0, juce::jmin (w - x, header->getWidth()));
        list->setBounds (x, t, width, h - t);
        x += width;
    }

    whiteBorder.setBounds (categoryList.getBounds());
    sortButton.setBounds (w - 44, 8, 36, 53);
}
} // namespace osmira::components
