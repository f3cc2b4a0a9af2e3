/*
 * Runs the patch browser view, where four tag columns (collection, category, types, timbres)
 * narrow the library from left to right down to a patch column. Marking a row changes its selected
 * property, which reaches valueTreePropertyChanged() and then applyTagSelection(); each step
 * filters the set left by the column before and refills the next column. Search text and sort
 * order act at the end, in populatePatchList(). After refreshAllLists() a collection row must be
 * selected, or the other columns stay empty. Rescans and file reports go through the alert manager
 * and finish by rebuilding the view.
 */
#include "PatchLibrary.h"

#include "HV_Shared_Lib/browser/LookAndFeel.h"
#include "HV_Shared_Lib/browser/PatchBrowserTexts.h"
#include "HV_Shared_Lib/gui/AlertManager.h"
#include "HV_Shared_Lib/ptb/GUIProperties.h"
#include "HV_Shared_Lib/ptb/PTB_Props.h"

#include <map>
#include <set>
#include <tuple>

namespace halvane::ptb
{
namespace
{
// Icons drawn in black; the buttons recolour them.
const char sortIcon[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 50 37"><path fill="#000000" d="M12 2h4v25h6l-8 9-8-9h6zM26 4h22v4H26zM26 14h16v4H26zM26 24h10v4H26z"/></svg>)";
const char refreshIcon[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 51 37"><path fill="#000000" d="M25.5 4a14.5 14.5 0 0 1 13.7 9.8H45l-8 9-8-9h5.9A10 10 0 1 0 35 22.5l3.6 2.6A14.5 14.5 0 1 1 25.5 4z"/></svg>)";
const char collectionMenuIcon[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 50 37"><path fill="#000000" d="M4 6h14l4 4h24v22H4z"/></svg>)";
const char clearSlotsIcon[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 42 49"><path fill="#000000" d="M14 2h14v4h12v5H2V6h12zM5 14h32l-3 33H8z"/></svg>)";

// The row starts unselected on purpose: a ValueTree sends no message when a property is set to the
// value it already has, so a row created as selected would not start the filter.
juce::ValueTree makeAllRow()
{
    return juce::ValueTree (PatchLibrary_List::itemType, {{PatchLibrary_List::listDataId, PatchLibrary_List::allText},
                                                          {PatchLibrary_List::selectedId, false},
                                                          {PatchLibrary_List::specialRowId, true}});
}

/** The values an entry holds under a key: one for `collection` and `category`, the numbered
    properties (`types0`, `types1`, ...) for the multi-valued keys. */
juce::StringArray getEntryValues (const juce::ValueTree& entry, const juce::Identifier& key, bool multiValued)
{
    juce::StringArray values;

    if (!multiValued)
    {
        values.add (entry[key].toString());
        return values;
    }

    // Counts up until a number is missing, so the numbering must have no gaps: with types0, types1
    // and types3 set, only the first two are returned.
    for (int i = 0;; ++i)
    {
        const juce::Identifier numbered (key.toString() + juce::String (i));

        if (!entry.hasProperty (numbered))
            break;

        values.add (entry[numbered].toString());
    }

    return values;
}

// The comparison is case-sensitive, so "Bass" and "bass" become two tags.
void addIfNew (juce::StringArray& tags, const juce::String& value)
{
    if (value.isNotEmpty() && !tags.contains (value))
        tags.add (value);
}

/** Adds the entry's distinct non-empty values under a key ("category", "types", "timbres"). */
void collectValues (const juce::ValueTree& entry, const juce::Identifier& key, juce::StringArray& tags)
{
    // "category" is the one key treated as a single value here; every other key is read in its
    // numbered form.
    for (const auto& value : getEntryValues (entry, key, key != juce::Identifier ("category")))
        addIfNew (tags, value);
}
} // namespace

void PatchLibrary::WhiteBorder::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.drawLine ((float)getWidth() - 2.0f, 0.0f, (float)getWidth() - 2.0f, (float)getHeight(), 2.0f);
}

// The order of the steps matters. Stored search text, search mode, sort order and AND/OR modes are
// put in place first, because restoreListSelections() at the end fills the columns and filters
// with all of them.
PatchLibrary::PatchLibrary (PatchManager& patches, std::shared_ptr<juce::ValueTree>& state, halvane::gui::AlertManager* alerts)
    : browserProps (patches.getGuiProperties()), viewState (state), patchManager (&patches), alertManager (alerts),
      metadataLibrary (patches.getLibrary()),
      collectionList (collectionListType.toString(), state, GUIProperties::colLBState.toString(), patches, *patches.getLibrary(),
                      alerts),
      categoryList (categoryListType.toString(), state, GUIProperties::catLBState.toString(), patches, *patches.getLibrary(),
                    alerts),
      typesList (typesListType.toString(), state, GUIProperties::typLBState.toString(), patches, *patches.getLibrary(), alerts),
      timbresList (timbresListType.toString(), state, GUIProperties::timLBState.toString(), patches, *patches.getLibrary(),
                   alerts),
      patchList (patchListType.toString(), state, GUIProperties::patchLBState.toString(), patches, *patches.getLibrary(), alerts),
      programChangeList (alerts, patches), sortButton (sortIcon, sizeof (sortIcon) - 1, "Sort Patches"),
      refreshButton (refreshIcon, sizeof (refreshIcon) - 1, "Refresh Patches"),
      collectionMenuButton (collectionMenuIcon, sizeof (collectionMenuIcon) - 1, "Open Collection Menu"),
      clearSlotsButton (clearSlotsIcon, sizeof (clearSlotsIcon) - 1, "Clear All Slots")
{
    jassert (metadataLibrary != nullptr);
    metadataLibrary->addListener (this);

    collectionList.columnPosition = -1;

    // The first element names the pair type in full, because the braced ones after it give the
    // compiler nothing to deduce from.
    for (auto& [header, list] : {std::pair<ListHeader*, PatchLibrary_List*>{&collectionHeader, &collectionList},
                                 {&categoryHeader, &categoryList},
                                 {&typesHeader, &typesList},
                                 {&timbresHeader, &timbresList}})
    {
        addAndMakeVisible (*header);
        addAndMakeVisible (*list);
        list->setMultipleSelectionEnabled (true);
        // JUCE keeps listeners on the ValueTree object itself, not on the data it shares with its
        // copies, so the destructor has to remove them through getListTree() as well.
        list->getListTree().addListener (this);
    }

    addAndMakeVisible (patchHeader);
    patchHeader.showSearchBar = true;
    patchHeader.searchBar.addListener (this);
    patchHeader.searchBar.setText (viewState != nullptr ? (*viewState)[GUIProperties::searchBarText].toString() : juce::String(),
                                   false);
    // The text was set without a change message, so the two search members are filled by hand.
    searchText = patchHeader.searchBar.getText();
    searchActive = searchText.isNotEmpty();
    addAndMakeVisible (patchList);
    patchList.columnPosition = 1;
    patchList.getListTree().addListener (this);
    addChildComponent (listingSign);

    // These three are added hidden; setShowProgramChange() below decides whether they are seen.
    addChildComponent (programChangeHeader);
    addChildComponent (programChangeList);
    addChildComponent (clearSlotsButton);
    setShowProgramChange (viewState != nullptr && (bool)(*viewState)[GUIProperties::showProgChange]);

    addAndMakeVisible (sortButton);
    sortPopup.targetComponent = this;
    initSortTypesPopup();
    // The callback is empty because each menu item carries its own action, set in
    // initSortTypesPopup().
    sortButton.onClick = [this] { sortPopup.showPopupMenu ([] (int) {}); };

    patchHeader.searchBar.onSearchTypeChanged = [this] (int id)
    {
        // Only a real choice is stored, not an ID of 0 or less. The write itself makes
        // propsListener call onBrowserPropertyChanged(), which runs the search again.
        if (id > 0 && browserProps != nullptr)
            browserProps->getOrCreateChildWithName (PTB_Props::searchBarState, nullptr).setProperty (PTB_Props::id, id, nullptr);
    };

    if (browserProps != nullptr)
    {
        propsListener.attachTo (*browserProps);
        propsListener.onPropertyChanged = [this] (juce::ValueTree& tree, const juce::Identifier& property)
        { onBrowserPropertyChanged (tree, property); };

        // The stored search mode and sort order take effect now.
        for (const auto& type : {PTB_Props::searchBarState, PTB_Props::patchSortState})
            if (auto child = browserProps->getChildWithName (type); child.isValid())
                onBrowserPropertyChanged (child, PTB_Props::id);
    }

    addAndMakeVisible (collectionMenuButton);
    addAndMakeVisible (refreshButton);
    clearSlotsButton.onClick = [this] { showClearSlotsQuestion(); };

    // Anything other than "and", including no stored value at all, means OR. The one value sets
    // the starting state of both buttons.
    const auto storedAnd =
        browserProps != nullptr &&
        browserProps->getChildWithName (PTB_Props::andOrStates).getProperty (PTB_Props::typeAndFilterState).toString() == "and";

    for (auto& [button, mode, list] :
         {std::tuple<juce::TextButton*, bool*, PatchLibrary_List*>{&typesAndOrButton, &typesAndMode, &typesList},
          {&timbresAndOrButton, &timbresAndMode, &timbresList}})
    {
        addAndMakeVisible (*button);
        button->setClickingTogglesState (true);
        // No notification is sent, so updateAndOrButton() is called directly to carry the state
        // into the mode flag and the button's text.
        button->setToggleState (storedAnd, juce::dontSendNotification);
        updateAndOrButton (*button, *mode);
        // The structured bindings are copied into captures of their own, since C++17 does not let
        // a lambda capture them by name. The pointers lead to members, so they stay valid as long
        // as the buttons do.
        button->onClick = [this, button = button, mode = mode, list = list] { onAndOrClicked (*button, *mode, *list); };
    }

    addAndMakeVisible (whiteBorder);
    patchManager->addListener (this);
    restoreListSelections();
}

// Takes this view off everything it registered with, since the library and the patch manager are
// not its own and could otherwise call a view that is gone.
PatchLibrary::~PatchLibrary()
{
    metadataLibrary->removeListener (this);

    for (auto* list : getAllLists())
        list->getListTree().removeListener (this);

    patchManager->removeListener (this);
    patchHeader.searchBar.removeListener (this);
}

std::vector<PatchLibrary_List*> PatchLibrary::getTagLists()
{
    return {&collectionList, &categoryList, &typesList, &timbresList};
}

std::vector<PatchLibrary_List*> PatchLibrary::getAllLists()
{
    return {&collectionList, &categoryList, &typesList, &timbresList, &patchList};
}

//==============================================================================
void PatchLibrary::refreshListBoxes()
{
    for (auto* list : getAllLists())
        list->refreshContent();
}

// Empties all five columns, then fills only the collection column. The other columns get their
// rows through applyTagSelection(), so the caller has to select a collection row afterwards;
// restoreListSelections(), rebuildKeepingView() and rebuildAfterRescan() all do.
void PatchLibrary::refreshAllLists()
{
    for (auto* list : getAllLists())
    {
        list->getListTree().removeAllChildren (nullptr);
        list->refreshContent();
    }

    // The "ALL" row is marked as such, so a collection named "ALL" stays ordinary data.
    collectionList.getListTree().appendChild (makeAllRow(), nullptr);
    collectionList.refreshContent();

    for (const auto& entry : getMetadataLibraryTree())
        addEntryTags (entry);
}

// Fills the patch column from the result of the four tag columns, or from the whole library when
// filtered is false. The search applies in both cases. An entry without an alpha property is
// passed on as -1.
void PatchLibrary::populatePatchList (bool filtered)
{
    const auto& source = filtered ? timbresFiltered : getMetadataLibraryTree();
    patchList.getListTree().removeAllChildren (nullptr);
    patchList.refreshContent();

    for (const auto& entry : source)
        if (passesSearch (entry))
            patchList.addPatchItem (entry,
                                    entry.hasProperty (PatchLibrary_List::alphaId) ? (int)entry[PatchLibrary_List::alphaId] : -1);

    // Entries arrive in the order of their source, so the current sort order has to be applied
    // again after each fill.
    patchList.sortPatches (patchList.sortType);
    patchList.refreshContent();
}

void PatchLibrary::selectPreviousPatch()
{
    patchList.selectPrevious (false);
}

void PatchLibrary::selectNextPatch()
{
    patchList.selectNext (false);
}

void PatchLibrary::selectRandomPatch()
{
    patchList.selectRandom();
}

// Also marks the item in the popup, so the tick stays right when the order comes from the stored
// properties and not from a click.
void PatchLibrary::setSortType (int sortType)
{
    patchList.sortPatches (sortType);
    sortPopup.selectedItemId = sortType;
    patchList.refreshContent();
}

juce::ValueTree& PatchLibrary::getMetadataLibraryTree()
{
    return metadataLibrary->getLibrary();
}

//==============================================================================
void PatchLibrary::applyTagSelection (const juce::Identifier& listType, const juce::String&, bool)
{
    // Each step recomputes its column's set from the rows selected now; refilling the next column
    // with the values left selects its "ALL" row, which runs the next step, down to the patch column.
    const auto narrowAndRefill = [this] (const juce::ValueTree& source, juce::ValueTree& target, PatchLibrary_List& list,
                                         const char* key, bool andMode, juce::StringArray& nextTags, PatchLibrary_List& nextList)
    {
        // "timbres" has no column of tags after it, so it is not a key here and is handled in a
        // branch of its own; at() would throw for it.
        static const std::map<juce::String, juce::Identifier> nextKeys{
            {"collection", "category"}, {"category", "types"}, {"types", "timbres"}};

        // Without a selected row the target is unchanged, so the next column keeps its rows too.
        if (!recomputeFilteredSet (source, target, list, key, andMode))
            return;

        // Cleared first, so tags collected from the whole library by addEntryTags() or left from
        // an earlier selection do not survive.
        nextTags.clear();

        for (const auto& entry : target)
            collectValues (entry, nextKeys.at (key), nextTags);

        nextList.setItems (nextTags);
    };

    // Each branch reads the set written by the one before it. A change in the types column thus
    // leaves collectionFiltered and categoryFiltered as they are and redoes only types, timbres
    // and patches. Any other list type does nothing.
    if (listType == collectionListType)
        narrowAndRefill (getMetadataLibraryTree(), collectionFiltered, collectionList, "collection", false, categoryTags,
                         categoryList);
    else if (listType == categoryListType)
        narrowAndRefill (collectionFiltered, categoryFiltered, categoryList, "category", false, typesTags, typesList);
    else if (listType == typesListType)
        narrowAndRefill (categoryFiltered, typesFiltered, typesList, "types", typesAndMode, timbresTags, timbresList);
    else if (listType == timbresListType)
    {
        if (!recomputeFilteredSet (typesFiltered, timbresFiltered, timbresList, "timbres", timbresAndMode))
            return;

        // A "~" search keeps showing the whole library when the tag columns change.
        populatePatchList (!searchText.startsWith ("~"));
    }
}

// Copies into target the source entries that match the selected rows, and returns false, with
// target untouched, when no row is selected. Source and target must be different trees, because
// target is emptied before source is read.
bool PatchLibrary::recomputeFilteredSet (const juce::ValueTree& source, juce::ValueTree& target, const PatchLibrary_List& list,
                                         const juce::Identifier& key, bool andMode)
{
    const auto& rows = const_cast<PatchLibrary_List&> (list).getListTree();
    juce::StringArray wanted;
    bool allSelected = false;

    for (const auto& row : rows)
        if ((bool)row[PatchLibrary_List::selectedId])
        {
            // The row's mark decides, not its text, so a tag that happens to read "ALL" is still
            // compared as an ordinary value.
            if ((bool)row[PatchLibrary_List::specialRowId])
                allSelected = true;
            else
                wanted.add (PatchLibrary_List::getListData (row));
        }

    // No row marked happens only in passing, while a column first unmarks every row and then marks
    // the selected ones: the marking that follows runs the step.
    if (!allSelected && wanted.isEmpty())
        return false;

    const auto multiValued = key == juce::Identifier ("types") || key == juce::Identifier ("timbres");
    target.removeAllChildren (nullptr);
    // Each path is taken once and the first entry wins. Entries without a path share the empty
    // one, so just one of them gets through.
    std::set<juce::String> pathsTaken;

    for (const auto& entry : source)
    {
        // A selected "ALL" row overrides the other selected rows, and the entry's values are not
        // looked at.
        bool passes = allSelected;

        if (!passes)
        {
            const auto values = getEntryValues (entry, key, multiValued);
            // The start value has to suit the operator: true for AND, false for OR. With "Bass"
            // and "Warm" wanted, an entry that holds only "Bass" passes under OR and fails under
            // AND.
            passes = andMode;

            for (const auto& value : wanted)
            {
                const auto holds = values.contains (value);
                passes = andMode ? (passes && holds) : (passes || holds);
            }
        }

        if (passes && pathsTaken.insert (getEntryIdentity (entry)).second)
        {
            // A ValueTree node can have only one parent, so the library's own entry cannot be
            // placed here; the set holds copies.
            target.appendChild (entry.createCopy(), nullptr);
        }
    }

    return true;
}

// Adds the entry's collection to its column as a row, but only gathers its other tags in arrays.
// Those arrays are emptied again in applyTagSelection() before they fill a column.
void PatchLibrary::addEntryTags (const juce::ValueTree& entry)
{
    const auto collection = entry["collection"].toString();

    if (!collectionList.findItemByListData (collection).isValid())
        collectionList.addItemIfMissing (collection);

    collectValues (entry, "category", categoryTags);
    collectValues (entry, "types", typesTags);
    collectValues (entry, "timbres", timbresTags);
}

//==============================================================================
void PatchLibrary::paint (juce::Graphics& g)
{
    g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (-1, -1, getWidth() + 2, getHeight() + 2);
}

// Lays out columns and header buttons as shares of the width. Depends on columnCount and
// showProgramChange, so setShowProgramChange() calls it after changing them.
void PatchLibrary::resized()
{
    const auto W = getWidth();
    const auto H = getHeight();
    const auto N = columnCount;
    // The shares add up to the full width. With five columns the tag columns take 0.185 each and
    // the patch column 0.26, so 4 x 0.185 + 0.26 = 1. With six it is 4 x 0.1517 + 0.2267 + 0.1667,
    // again 1.
    const auto tagWidth = (1.0f / N - 0.015f) * (float)W;
    const auto patchWidth = (1.0f / N + 0.06f) * (float)W;
    const auto h = juce::jmin (H, (int)(0.1f * (float)H));

    int x = 0;
    const auto place = [&] (ListHeader& header, juce::ListBox& list, int nominal)
    {
        // A column gets no more than what is left of the width and never a negative size, so a
        // very narrow view shrinks the last columns to nothing.
        const auto width = juce::jmax (0, juce::jmin (nominal, W - x));
        header.setBounds (x, 0, width, h);
        list.setBounds (x, h, width, H - h);
        x += width;
    };

    place (collectionHeader, collectionList, (int)tagWidth);
    place (categoryHeader, categoryList, (int)tagWidth);
    place (typesHeader, typesList, (int)tagWidth);
    place (timbresHeader, timbresList, (int)tagWidth);
    place (patchHeader, patchList, (int)patchWidth);

    if (showProgramChange)
        place (programChangeHeader, programChangeList, (int)((float)W * (1.0f / N)));

    // Lies over the timbres column, so that its line near the right edge divides the tags from the
    // patches.
    whiteBorder.setBounds (timbresList.getBounds());
    // Covers the lowest part of the patch column, as high as a header, but does not start above
    // the list when the list is shorter than that.
    listingSign.setBounds (patchList.getBounds().withTop (juce::jmax (patchList.getY(), patchList.getBottom() - h)).reduced (juce::jmin (h / 4, patchList.getWidth() / 8), 0));

    // The header buttons sit in a strip cut left to right into parts.
    const auto y = (int)(0.03f * (float)H);
    // The buttons keep a margin above and below: 0.1 of the height for the header less twice 0.03
    // leaves about 0.04 of it.
    const auto b = juce::jmax (0, h - 2 * y);
    // The parts follow the columns beneath them: three of a make one tag column, and so do a2 and
    // a together. Changing one width means changing its partner, or every button further right
    // drifts away from its column.
    const auto a = (int)(tagWidth / 3.0f);
    const auto a2 = (int)(2.0f * tagWidth / 3.0f);
    const auto d = (int)(tagWidth / 12.0f);
    const auto e = (int)(patchWidth / 20.0f);
    const auto stripWidth = juce::jmax (W, 0);
    int partX = 0;

    const auto nextPart = [&] (int nominal)
    {
        const auto width = juce::jmax (0, juce::jmin (nominal, stripWidth - partX));
        const juce::Range<int> part (partX, partX + width);
        partX += width;
        return part;
    };
    const auto placeInset = [&] (juce::Component& button, juce::Range<int> part, int inset)
    { button.setBounds (part.getStart() + inset, y, juce::jmax (0, part.getLength() - 2 * inset), b); };

    placeInset (collectionMenuButton, nextPart (a), d);
    // Parts without a button are still taken, because each call moves partX on to the next one.
    nextPart (a);
    placeInset (refreshButton, nextPart (a), d);
    nextPart ((int)tagWidth);
    nextPart (a2);
    placeInset (typesAndOrButton, nextPart (a), d);
    nextPart (a2);
    placeInset (timbresAndOrButton, nextPart (a), d);
    nextPart ((int)(4.0f * patchWidth / 5.0f));
    placeInset (sortButton, nextPart ((int)(patchWidth / 5.0f)), e);

    if (showProgramChange)
    {
        const auto width = nextPart ((int)(patchWidth / 5.0f)).getLength();
        // Only the width comes from the strip; the button is set against the right edge, so
        // rounding in the earlier parts does not shift it.
        clearSlotsButton.setBounds (stripWidth - width, y, width, b);
    }
    else
    {
        clearSlotsButton.setBounds ({});
    }
}

//==============================================================================
void PatchLibrary::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Returns before the other checks, so a change to this property neither filters nor calls
    // back.
    if (property == PatchLibrary_List::multidragId)
        return;

    // The parent of the changed row is the list's tree, and its type tells applyTagSelection()
    // which column was touched.
    if (property == PatchLibrary_List::selectedId)
        applyTagSelection (tree.getParent().getType(), PatchLibrary_List::getListData (tree),
                           (bool)tree[PatchLibrary_List::selectedId]);
    else if (property == PatchLibrary_List::favouriteId && onFavouriteChanged)
        onFavouriteChanged (tree[PatchLibrary_List::favouriteId].toString() == "1", tree);
    else if (property == PatchLibrary_List::alphaId && onAlphaChanged)
        onAlphaChanged (tree.hasProperty (PatchLibrary_List::alphaId) ? (int)tree[PatchLibrary_List::alphaId] : -1, tree);
}

void PatchLibrary::textEditorTextChanged (juce::TextEditor& editor)
{
    applySearchText (editor.getText());
}

// The one way in for new search text, from typing as well as from a changed search mode. The text
// is also kept in the view state, from which the constructor reads it back.
void PatchLibrary::applySearchText (const juce::String& text)
{
    searchText = text;
    searchActive = text.isNotEmpty();
    populatePatchList (!text.startsWith ("~"));

    if (viewState != nullptr)
        viewState->setProperty (GUIProperties::searchBarText, text, nullptr);
}

// 2 searches the author, 3 the notes and any other number the name. Without a stored mode the
// number is 0, so the name is searched.
juce::String PatchLibrary::getSearchProperty() const
{
    const auto id = browserProps != nullptr ? (int)browserProps->getChildWithName (PTB_Props::searchBarState)[PTB_Props::id] : 1;
    return id == 2 ? "author" : (id == 3 ? "notes" : "name");
}

// The file path identifies an entry, so two patches with the same name in different files stay
// apart.
juce::String PatchLibrary::getEntryIdentity (const juce::ValueTree& entry) const
{
    return entry[PatchLibrary_List::pathId].toString();
}

bool PatchLibrary::passesSearch (const juce::ValueTree& entry) const
{
    if (!searchActive)
        return true;

    // "~" only switches to the whole library; the rest is the term.
    const auto term = searchText.startsWith ("~") ? searchText.substring (1) : searchText;
    // Both sides are put in upper case, so "pad" finds "Soft Pad". A lone "~" leaves an empty term
    // and lists the whole library.
    return term.isEmpty() || entry[juce::Identifier (getSearchProperty())].toString().toUpperCase().contains (term.toUpperCase());
}

// Turns a changed setting into its effect. Called by propsListener on each change and by the
// constructor for the values already stored.
void PatchLibrary::onBrowserPropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree.hasType (PTB_Props::searchBarState))
    {
        patchHeader.searchBar.optionsPopup.selectedItemId = (int)tree[property];
        applySearchText (patchHeader.searchBar.getText());
    }
    else if (tree.hasType (PTB_Props::patchSortState))
    {
        setSortType ((int)tree[property]);
    }
}

void PatchLibrary::initSortTypesPopup()
{
    sortPopup.menu.clear();

    for (const auto* text : {"A - Z", "Z - A", "Favourites", "Alpha Patches"})
    {
        juce::PopupMenu::Item item (text);
        sortPopup.menu.addItem (std::move (item));
    }

    // Has to run before the loop below, which copies each item's ID into its action.
    sortPopup.numberItems();

    for (juce::PopupMenu::MenuItemIterator it (sortPopup.menu, true); it.next();)
    {
        auto& item = it.getItem();
        // Only stores the ID; the sorting follows through onBrowserPropertyChanged() and
        // setSortType(). The ID reaches sortPatches() unchanged, so an item must keep the number
        // that sortPatches() uses for its order.
        item.action = [this, id = item.itemID]
        {
            if (browserProps == nullptr)
                return;

            auto sortState = browserProps->getOrCreateChildWithName (PTB_Props::patchSortState, nullptr);

            if ((int)sortState[PTB_Props::id] != id)
                sortState.setProperty (PTB_Props::id, id, nullptr);
        };
    }
}

//==============================================================================
void PatchLibrary::updateAndOrButton (juce::TextButton& button, bool& andMode)
{
    // andMode refers to typesAndMode or timbresAndMode, which applyTagSelection() reads, so the
    // flag must be set before the column is filtered again.
    andMode = button.getToggleState();
    button.setButtonText (andMode ? "AND" : "OR");
}

// Switches one column between AND and OR, stores the choice, and filters again with the rows that
// were selected.
void PatchLibrary::onAndOrClicked (juce::TextButton& button, bool& andMode, PatchLibrary_List& list)
{
    updateAndOrButton (button, andMode);

    if (browserProps != nullptr)
        browserProps->getOrCreateChildWithName (PTB_Props::andOrStates, nullptr)
            .setProperty (PTB_Props::typeAndFilterState, andMode ? "and" : "or", nullptr);

    // Runs the column's filter again under the new mode.
    const auto rows = list.getSelectedRowNumbers();
    // Selecting row 0 replaces the selection, which is why the selected rows were read beforehand.
    // They are added back one by one without deselecting the others.
    list.selectRow (0);

    for (const auto& row : rows)
        list.selectRow ((int)row, false, false);
}

//==============================================================================
void PatchLibrary::restoreListSelection (PatchLibrary_List& list, bool exclusive)
{
    list.deselectAllRows();
    list.restoreSelectionState (exclusive);

    // A column with nothing selected stops the chain, since recomputeFilteredSet() then returns
    // false. Falling back on the first row keeps the columns after it filled.
    if (list.getNumSelectedRows() == 0)
        list.selectRow (0);
}

// Builds the columns from the library and brings back the stored selection. The restoringSelection
// flag is up on all four tag columns before the first is touched, because selecting in one column
// also changes those after it.
void PatchLibrary::restoreListSelections()
{
    refreshAllLists();
    std::vector<bool> wasRestoring;

    for (auto* list : getTagLists())
    {
        wasRestoring.push_back (list->restoringSelection);
        list->restoringSelection = true;
    }

    // Goes from left to right: selecting in a column refills the next ones, so a selection
    // restored there earlier would be lost.
    for (auto* list : getTagLists())
        restoreListSelection (*list, list == &collectionList || list == &categoryList);

    // Puts back the earlier value and not simply false, in case a restore was already under way.
    // The lists come in the same order each time, so the index fits.
    for (size_t i = 0; i < wasRestoring.size(); ++i)
        getTagLists()[i]->restoringSelection = wasRestoring[i];
}

// Selects again the rows named in a saved view state, column by column from the left. Each column
// is refilled by the selection before it, so its rows can only be looked up once that is done.
void PatchLibrary::updateListboxesAfterSave (juce::ValueTree savedViewState)
{
    const std::pair<PatchLibrary_List*, juce::Identifier> columns[] = {{&collectionList, GUIProperties::colLBState},
                                                                       {&categoryList, GUIProperties::catLBState},
                                                                       {&typesList, GUIProperties::typLBState},
                                                                       {&timbresList, GUIProperties::timLBState}};

    for (const auto& [list, key] : columns)
    {
        // Null when the key is missing, holds no array or the saved state is an invalid tree; the
        // column then keeps its present selection.
        const auto* stored = savedViewState[key].getArray();

        if (stored == nullptr)
            continue;

        for (const auto& value : *stored)
        {
            // Rows are stored by their text ("ALL" by its number), so a changed library never turns
            // a stored selection into another tag.
            const auto row =
                value.isString() ? list->getListTree().indexOf (list->findItemByListData (value.toString())) : (int)value;

            // A tag that is no longer in the column gives -1 and is passed over, as is a number
            // beyond the last row.
            if (row >= 0 && row < list->getListTree().getNumChildren())
            {
                list->selectRow (row, false, false);
                list->scrollToEnsureRowIsOnscreen (row);
            }
        }
    }
}

// Reads the library again and shows it unfiltered by tags: selecting the first collection row,
// "ALL", fills the other columns in turn.
void PatchLibrary::reloadLibraryAndSelectAll()
{
    metadataLibrary->loadLibrary();
    refreshAllLists();
    collectionList.selectRow (0);
}

void PatchLibrary::selectAllInTagLists()
{
    for (auto* list : getTagLists())
        list->selectRow (0);
}

void PatchLibrary::libraryEntriesRemoved (juce::ValueTree&)
{
    // The shortened library is written before it is loaded again, and the view is rebuilt only
    // from what was loaded.
    metadataLibrary->saveLibrary();
    metadataLibrary->loadLibrary();
    rebuildKeepingView();

    // A slot whose patch was deleted would load nothing: it is emptied.
    programChangeList.clearSlotsOfMissingFiles();
}

void PatchLibrary::libraryUpdated()
{
    rebuildKeepingView();
}

// Rebuilds every column but keeps the selected tags and the scroll position of the patch column as
// far as the new contents allow.
void PatchLibrary::rebuildKeepingView()
{
    // A deep copy, because the selections made during the rebuild must not change the state that
    // is to be restored.
    const auto savedViewState = viewState != nullptr ? viewState->createCopy() : juce::ValueTree();
    auto* viewport = patchList.getViewport();
    // The distance the list can scroll. It is a lambda because it is needed twice, before and
    // after the rebuild, with different heights.
    const auto range = [viewport]
    {
        return viewport->getViewedComponent() != nullptr ? viewport->getViewedComponent()->getHeight() - viewport->getViewHeight()
                                                         : 0;
    };
    // Kept as a fraction, not in pixels, since the list may change length. Position 300 of 1500 is
    // 0.2, and when 1000 remain the view goes to 200. A list that does not scroll gives 0.
    const auto fraction = range() > 0 ? (double)viewport->getViewPositionY() / (double)range() : 0.0;

    refreshAllLists();
    collectionList.selectRow (0);
    updateListboxesAfterSave (savedViewState);

    // The range is negative when the new list is shorter than the view, so the position is held at
    // 0 or above.
    viewport->setViewPosition (viewport->getViewPositionX(), juce::jmax (0, juce::roundToInt (fraction * (double)range())));
}

//==============================================================================
void PatchLibrary::setShowProgramChange (bool show)
{
    showProgramChange = show;
    programChangeHeader.setVisible (show);
    programChangeList.setVisible (show);
    clearSlotsButton.setVisible (show);
    patchList.programChangeShown = show;
    // A float, so that 1.0f / N in resized() is not an integer division.
    columnCount = show ? 6.0f : 5.0f;
    patchList.updateContent();
    // Showing or hiding children does not lay them out again, so the layout is run here with the
    // new column count.
    resized();
}

void PatchLibrary::showClearSlotsQuestion()
{
    if (alertManager == nullptr)
        return;

    // The alert answers later, when this view may be gone; the SafePointer is then null and the
    // callback does nothing.
    alertManager->showAlertWithButtons (
        "WARNING", clearSlotsQuestion,
        [safeThis = juce::Component::SafePointer<PatchLibrary> (this)] (halvane::gui::AlertWithButtons*, juce::TextButton* button)
        {
            // The answer is recognised by the button's text, so "Clear" here and in the list of
            // buttons below must stay the same. No button at all counts as a refusal.
            if (safeThis == nullptr || button == nullptr || button->getButtonText() != "Clear")
                return;

            for (int i = 0; i < PTB_Props::numSlots; ++i)
                safeThis->programChangeList.clearSlot (i);

            safeThis->programChangeList.refreshContent();
        },
        {"Clear", "Cancel"});
}

//==============================================================================
juce::String PatchLibrary::getDisplayName (const juce::File& file)
{
    const auto name = file.getFileName();
    const auto dot = name.lastIndexOfChar ('.');
    // Cuts at the last dot only, so "Soft.Pad.xyz" gives "Soft.Pad". A name without a dot, or with
    // its only dot at the start, is kept whole.
    return dot > 0 ? name.substring (0, dot) : name;
}

// One line per file with its reason, cut off so that the alert stays at a readable height.
juce::String PatchLibrary::buildReasonList (const std::vector<LibraryScanner::UnreadableFile>& files)
{
    constexpr int maxLines = 11;
    juce::StringArray lines;

    for (const auto& [file, reason] : files)
    {
        // Tested before a line is added, so exactly eleven files are listed in full and the
        // twelfth brings the "...".
        if (lines.size() == maxLines)
        {
            lines.add ("...");
            break;
        }

        lines.add (file.getFileName() + ": " + reason);
    }

    return lines.joinIntoString ("\n");
}

// Names without extension, separated by commas and limited as in buildReasonList().
juce::String PatchLibrary::buildNameList (const std::vector<juce::File>& files)
{
    constexpr int maxNames = 11;
    juce::String list;
    int count = 0;

    for (const auto& file : files)
    {
        if (count == maxNames)
        {
            list << "...";
            break;
        }

        list << getDisplayName (file) << ", ";
        ++count;
    }

    return list;
}

// The common end of a rescan and of a conversion. The callback comes last, when the columns
// already show the new library.
void PatchLibrary::rebuildAfterRescan()
{
    refreshAllLists();
    collectionList.selectRow (0);

    if (onLibraryRebuilt)
        onLibraryRebuilt();
}

// Reads the patch files again and then rebuilds the view. The reports on invalid files follow at
// once only when no question about legacy patches was opened; after a conversion
// launchScanLegacyPatchesTask() shows them.
void PatchLibrary::refreshFromPatchFiles()
{
    auto finish = [safeThis = juce::Component::SafePointer<PatchLibrary> (this)]
    {
        // The alert may finish while the editor closes: then there is nothing left to rebuild.
        if (safeThis == nullptr)
            return;

        safeThis->rebuildAfterRescan();

        if (!safeThis->launchLegacyPatchesDialogue())
            safeThis->launchInvalidPatchesDialogue();
    };

    // Without an alert manager there is no job to run in, so the rescan blocks the calling thread
    // and the same closing step follows directly.
    if (alertManager == nullptr)
    {
        patchManager->rescanLibrary();
        finish();
        return;
    }

    // The rescan runs in the alert's background job and touches only the patch manager; all work
    // on the lists is left to finish.
    alertManager->showAlertWithThread (
        "REFRESHING...",
        [patches = patchManager] (halvane::gui::AlertWithThread* job) { patches->rescanLibrary (&job->getBackgroundJob()); },
        std::move (finish));
}

// Returns true when the question was opened, not when it was answered: the alert replies later
// through its callback.
bool PatchLibrary::launchLegacyPatchesDialogue()
{
    const auto count = getNumLegacyPatches();

    if (count == 0 || alertManager == nullptr)
        return false;

    alertManager->showAlertWithButtons (
        "WARNING",
        juce::String (count) + " legacy patches/banks detected.\n Would you like to convert them to be compatible with this "
                               "instrument?\n(These will be saved into your default save location).",
        [safeThis = juce::Component::SafePointer<PatchLibrary> (this)] (halvane::gui::AlertWithButtons*, juce::TextButton* button)
        {
            if (safeThis != nullptr && button != nullptr && button->getButtonText() == "Yes")
                safeThis->launchScanLegacyPatchesTask();
        },
        {"Yes", "No"});
    return true;
}

void PatchLibrary::launchScanLegacyPatchesTask()
{
    if (alertManager == nullptr)
        return;

    // Fetched before the job starts and passed by value, so the job does not call getSaveDirectory
    // itself. Without that callback the user's patch folder is used.
    const auto folder = getSaveDirectory ? getSaveDirectory() : patchManager->getFolders().user.getFullPathName();
    alertManager->showAlertWithThread (
        "CONVERTING...",
        [safeThis = juce::Component::SafePointer<PatchLibrary> (this), folder] (halvane::gui::AlertWithThread* job)
        {
            // The alert waits for this job before the view can go.
            if (auto* view = safeThis.getComponent())
                view->convertLegacyPatches (job, folder);
        },
        [safeThis = juce::Component::SafePointer<PatchLibrary> (this)]
        {
            if (safeThis == nullptr)
                return;

            // The view is rebuilt first, so the reports that follow appear over the converted
            // library.
            safeThis->rebuildAfterRescan();
            safeThis->launchInvalidPatchesDialogue();
        });
}

// Opens a separate alert for each kind of problem the library noted: duplicates, invalid files and
// unreadable files. Returns whether there was anything to report; without an alert manager it
// returns false in any case.
bool PatchLibrary::launchInvalidPatchesDialogue()
{
    if (alertManager == nullptr)
        return false;

    const auto& duplicates = metadataLibrary->duplicateFiles;
    const auto& invalid = metadataLibrary->invalidFiles;

    if (!duplicates.empty())
        alertManager->showAlertWithButtons (
            "WARNING",
            juce::String ((int)duplicates.size()) +
                " patch(es) with identical Name and Collection detected.\nOnly one version of these patches will be available. "
                "Consider renaming the patches or saving them into unique collections.\n\n" +
                buildNameList (duplicates),
            [] (halvane::gui::AlertWithButtons*, juce::TextButton*) {}, {"Close"});

    if (!invalid.empty())
        alertManager->showAlertWithButtons (
            "WARNING",
            juce::String ((int)invalid.size()) +
                " invalid patch(es) detected.\nWould you like to move these files to trash?\n\n" + buildNameList (invalid),
            [safeThis = juce::Component::SafePointer<PatchLibrary> (this)] (halvane::gui::AlertWithButtons*,
                                                                            juce::TextButton* button)
            {
                if (safeThis == nullptr || button == nullptr || button->getButtonText() != "Yes")
                    return;

                std::vector<MDL_Manager::KeptFile> notMoved;

                // The list is read when the user answers, not when the alert opens, so it is the
                // library's state at that moment that counts. One failure does not stop the rest;
                // each is noted with its reason for the message below.
                for (const auto& file : safeThis->metadataLibrary->invalidFiles)
                    if (const auto result = safeThis->metadataLibrary->trashFile (file); result.failed())
                        notMoved.push_back ({file.getFullPathName(), result.getErrorMessage()});

                // A file that stays is never counted as moved.
                if (!notMoved.empty() && safeThis->alertManager != nullptr)
                    safeThis->alertManager->showAlertWithButtons ("ERROR", PatchBrowserTexts::filesNotTrashed (notMoved),
                                                                  [] (halvane::gui::AlertWithButtons*, juce::TextButton*) {}, {"Close"});
            },
            {"Yes", "No"});

    // These files are only reported: unlike the invalid ones, they are not offered for the trash.
    const auto& unreadable = metadataLibrary->unreadableFiles;

    if (!unreadable.empty())
        alertManager->showAlertWithButtons (
            "WARNING",
            juce::String ((int)unreadable.size()) + " file(s) in the patch folders could not be read as patches and are not listed:\n\n" +
                buildReasonList (unreadable),
            [] (halvane::gui::AlertWithButtons*, juce::TextButton*) {}, {"Close"});

    return !duplicates.empty() || !invalid.empty() || !unreadable.empty();
}
} // namespace halvane::ptb
