/*
 * Keeps a column of tags as children of a ValueTree, where a row holds its text and a selected
 * flag, and serves as its own list box model. A rebuild remembers the selected texts, empties the
 * tree, collects the distinct tags of the library and sorts them. It leaves nothing selected, so
 * reselectStoredItems has to follow. Clicks, arrow keys and selectItem meet in
 * selectedRowsChanged, which stores the choice in the shared view state and then updates the
 * flags. Sorting puts "NO TAG" on row 0, and the selection code relies on that position.
 */
#include "SaveMenu_List.h"

#include "HV_Shared_Lib/browser/LookAndFeel.h"
#include "HV_Shared_Lib/browser/PatchSortComparators.h"
#include "HV_Shared_Lib/ptb/PatchManager.h"

namespace halvane::ptb
{
namespace
{
juce::ValueTree makeTagItem (const juce::String& text)
{
    return juce::ValueTree (SaveMenu_List::itemType, {{SaveMenu_List::listDataId, text}});
}

juce::ValueTree makeNoTagItem()
{
    auto item = makeTagItem (SaveMenu_List::noTagText);
    // The comparators put rows with this flag first in name order.
    item.setProperty (SaveMenu_List::specialRowId, true, nullptr);
    return item;
}

} // namespace

// The tree type also selects behaviour: with collectionTreeType the list leaves out factory
// collections and uses the collection order instead of names. The view state may be null;
// selections are then not stored.
SaveMenu_List::SaveMenu_List (const juce::String& treeType, PatchManager* patches, MDL_Manager* library,
                              std::shared_ptr<juce::ValueTree> viewState, const juce::Identifier& key)
    : juce::ListBox ({}, nullptr), patchManager (patches), libraryManager (library), guiProperties (std::move (viewState)),
      stateKey (key), listTree (treeType)
{
    setModel (this);
    setWantsKeyboardFocus (true);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    setHasFocusOutline (true);
    listTree.addListener (this);
}

// Both links are cut while the members still exist, because the ListBox base is destroyed after
// them and would otherwise keep a pointer to a dead model.
SaveMenu_List::~SaveMenu_List()
{
    listTree.removeListener (this);
    setModel (nullptr);
}

// In a multi-select list a plain click adds or removes one row; without the toggling it would
// replace the whole selection.
void SaveMenu_List::setMultiSelect (bool shouldBeMulti)
{
    multiSelect = shouldBeMulti;
    setMultipleSelectionEnabled (shouldBeMulti);
    setClickingTogglesRowSelection (shouldBeMulti);
}

void SaveMenu_List::rememberSelectionAndClear()
{
    selectedValues.clear();

    for (const auto& row : getSelectedRowNumbers())
        if (const auto item = listTree.getChild ((int)row); item.isValid() && !isSpecialItem (item))
            selectedValues.add (item[listDataId].toString());

    // No notification here: an emptied selection would otherwise fall back to "NO TAG" and
    // overwrite the stored choice.
    setSelectedRows ({}, juce::dontSendNotification);
    listTree.removeAllChildren (nullptr);
    refreshContent();
}

void SaveMenu_List::populateFromLibrary (const juce::ValueTree& library, const juce::String& key, bool indexed)
{
    {
        // While this is set, tree and selection callbacks return at once, so adding rows causes no
        // refresh for each row. The inner block ends it before the final refreshContent.
        const juce::ScopedValueSetter<bool> guard (rebuilding, true);
        rememberSelectionAndClear();
        listTree.addChild (makeNoTagItem(), 0, nullptr);

        // A collection of factory patches is read-only: a patch saved from this page never goes there.
        const auto notOffered = listTree.getType() == collectionTreeType && libraryManager != nullptr
                                  ? libraryManager->getFactoryCollections()
                                  : juce::StringArray();

        for (const auto& entry : library)
        {
            juce::StringArray values;

            // An indexed key is spread over numbered properties: "Type" would be read as "Type0",
            // "Type1" and so on, below maxSelectedTags. Missing ones give empty text and are
            // skipped below.
            if (indexed)
                for (int i = 0; i < maxSelectedTags; ++i)
                    values.add (entry[juce::Identifier (key + juce::String (i))].toString());
            else
                values.add (entry[juce::Identifier (key)].toString());

            for (const auto& value : values)
                if (value.isNotEmpty() && !notOffered.contains (value) && !findItemByListData (value).isValid())
                    listTree.appendChild (makeTagItem (value), nullptr);
        }

        sortItems();
    }

    refreshContent();
}

void SaveMenu_List::sortItems()
{
    if (listTree.getType() == collectionTreeType)
    {
        applyCollectionOrder();
        PatchSortComparators::sortByCollectionOrder (listTree);
    }
    else
    {
        PatchSortComparators::sortBy (listTree, PatchSortComparators::aToZ);
    }

    for (int i = 0; i < listTree.getNumChildren(); ++i)
        if (isSpecialItem (listTree.getChild (i)))
        {
            listTree.moveChild (i, 0, nullptr);
            break;
        }

    // The rows moved: the selection follows its items, not the old row numbers.
    juce::SparseSet<int> rows;

    // Flags travel with their items: if a selected tag moves from row 3 to row 2, row 2 becomes
    // the selected one.
    for (int i = 0; i < listTree.getNumChildren(); ++i)
        if ((bool)listTree.getChild (i)[selectedId])
            rows.addRange ({i, i + 1});

    setSelectedRows (rows, juce::dontSendNotification);
    updateContent();
}

void SaveMenu_List::applyCollectionOrder()
{
    if (patchManager != nullptr)
        PatchSortComparators::applyCollectionOrder (listTree, patchManager->getExtraDirectories());
}

// Remembered tags that are gone from the rebuilt list are skipped; if none is left, "NO TAG" is
// selected.
void SaveMenu_List::reselectStoredItems()
{
    const auto values = selectedValues; // each selection below rebuilds selectedValues
    bool any = false;

    for (const auto& text : values)
    {
        if (text.isEmpty())
            continue;

        if (const auto row = listTree.indexOf (findItemByListData (text)); row >= 0)
        {
            selectItem (row, !multiSelect);
            any = true;
        }
    }

    if (!any)
        selectItem (0, true);
}

void SaveMenu_List::selectItem (int row, bool exclusive)
{
    if (row < 0 || row >= getNumRows())
        return;

    selectRow (row, false, exclusive || !multiSelect);

    // selectRow calls back only when the selection changes, so the flag is also set here for a row
    // that was selected already.
    if (auto item = listTree.getChild (row); item.isValid())
        item.setProperty (selectedId, true, nullptr);
}

void SaveMenu_List::selectExclusively (int row)
{
    // With 5 rows, 5 becomes 4 and -1 becomes 0. In an empty list the result is 0, which
    // selectItem refuses.
    selectItem (juce::jlimit (0, juce::jmax (0, getNumRows() - 1), row), true);
}

void SaveMenu_List::clearSelection()
{
    // The emptied selection falls back to "NO TAG" (updateSelectionFlags), which sets every flag.
    deselectAllRows();

    if (getNumSelectedRows() == 0)
        for (auto item : listTree)
            item.setProperty (selectedId, false, nullptr);
}

// The match is exact and case-sensitive. The special row is recognised by its flag, so a tag that
// happens to have the same text remains distinct from it.
juce::ValueTree SaveMenu_List::findItemByListData (const juce::String& text) const
{
    for (const auto& item : listTree)
        if (!isSpecialItem (item) && item[listDataId].toString() == text)
            return item;

    return {};
}

// Returns the row after sorting, or -1 for a tag already held. With "Bass" and "Pad" on rows 1 and
// 2 of a name-sorted list, "Lead" is appended as row 3 but returned as row 2.
int SaveMenu_List::addTag (const juce::String& text)
{
    if (findItemByListData (text).isValid())
        return -1;

    auto item = makeTagItem (text);
    listTree.appendChild (item, nullptr);
    sortItems();
    return listTree.indexOf (item);
}

void SaveMenu_List::refreshContent()
{
    if (GUI_Base::lookAndFeel != nullptr)
        setRowHeight (juce::jmax (1, GUI_Base::lookAndFeel->getRowHeight()));

    updateContent();
    // updateContent may leave a row unpainted when its number and selection are unchanged, even
    // though its text is new.
    repaint();
}

juce::Array<juce::var> SaveMenu_List::getSelectedRowNumbers() const
{
    juce::Array<juce::var> rows;

    for (int i = 0; i < getNumSelectedRows(); ++i)
        rows.add (getSelectedRow (i));

    // The selection set keeps its rows in ascending order already; sorting keeps that promise.
    std::sort (rows.begin(), rows.end(), [] (const juce::var& a, const juce::var& b) { return (int)a < (int)b; });
    return rows;
}

void SaveMenu_List::storeSelectionState()
{
    if (guiProperties == nullptr)
        return;

    // Tags by their text, so a rebuild that moves rows never turns the stored choice into another tag.
    juce::Array<juce::var> stored;

    for (const auto& row : getSelectedRowNumbers())
    {
        const auto item = listTree.getChild ((int)row);
        stored.add (isSpecialItem (item) ? row : juce::var (item[listDataId].toString()));
    }

    guiProperties->setProperty (stateKey, stored, nullptr);
}

// Returns a copy, which restoreSelection needs: its first step selects "NO TAG" and thereby
// overwrites the stored property.
juce::var SaveMenu_List::getStoredSelection() const
{
    return guiProperties != nullptr ? (*guiProperties)[stateKey] : juce::var();
}

void SaveMenu_List::restoreSelection (const juce::var& stored)
{
    clearSelection();

    if (const auto* values = stored.getArray())
        for (const auto& value : *values)
        {
            // Strings are looked up as tags and numbers taken as rows, so a tag named "0" is not
            // confused with row 0. A tag no longer present gives -1 and is skipped.
            const auto row = value.isString() ? listTree.indexOf (findItemByListData (value.toString())) : (int)value;

            if (row >= 0 && row < getNumRows())
            {
                selectItem (row, !multiSelect);
                scrollToEnsureRowIsOnscreen (row);
            }
        }
}

void SaveMenu_List::selectedRowsChanged (int lastRow)
{
    if (rebuilding)
        return;

    if (getNumSelectedRows() > 0)
        storeSelectionState();

    // A tag and "NO TAG" exclude each other. deselectRow calls back into this method, which stores
    // the selection again without row 0, and row 0 no longer counts towards the limit checked
    // next.
    if (isRowSelected (0) && lastRow > 0)
        deselectRow (0);

    updateSelectionFlags (lastRow);
}

void SaveMenu_List::updateSelectionFlags (int lastRow)
{
    if (lastRow > 0)
    {
        if (multiSelect && getNumSelectedRows() > maxSelectedTags)
        {
            // One tag too many is taken back. The nested callback stores the reduced selection and
            // updates the flags, so nothing remains to be done here.
            deselectRow (lastRow);
            return;
        }

        for (int row = 0; row < listTree.getNumChildren(); ++row)
            if (!isRowSelected (row))
                listTree.getChild (row).setProperty (selectedId, false, nullptr);

        selectedValues.clear();

        for (int row = 0; row < listTree.getNumChildren(); ++row)
            if (isRowSelected (row))
            {
                auto item = listTree.getChild (row);
                item.setProperty (selectedId, true, nullptr);
                selectedValues.add (item[listDataId].toString());
            }

        return;
    }

    // Reached when "NO TAG" was chosen (0) or nothing is selected any more (-1). Selecting row 0
    // calls back once more; that ends there, since selecting the sole selected row again changes
    // nothing.
    for (int row = 1; row < listTree.getNumChildren(); ++row)
        listTree.getChild (row).setProperty (selectedId, false, nullptr);

    if (getNumRows() > 0)
        selectItem (0, true);
}

// A command-click can deselect the only selected row, even in a single-selection list.
void SaveMenu_List::listBoxItemClicked (int, const juce::MouseEvent& event)
{
    if (event.mods.isCommandDown() && getNumSelectedRows() == 0)
        selectItem (0, true);
}

// Arrows replace the whole selection with one row, also in a multi-select list, and stop at both
// ends. Arrows with modifiers do not match and go to moveFocusBetweenColumns with the other keys.
bool SaveMenu_List::keyPressed (const juce::KeyPress& key)
{
    const auto last = getLastRowSelected();

    if (key == juce::KeyPress::upKey)
        selectExclusively (last <= 0 ? 0 : last - 1);
    else if (key == juce::KeyPress::downKey)
        selectExclusively (last < 0 ? 0 : last + 1);
    else
        return moveFocusBetweenColumns (*this, key, columnPosition);

    return true;
}

int SaveMenu_List::getNumRows()
{
    return listTree.isValid() ? listTree.getNumChildren() : 0;
}

void SaveMenu_List::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (GUI_Base::lookAndFeel == nullptr)
        return;

    const auto item = listTree.getChild (rowNumber);
    const auto text = rowNumber <= 0 || isSpecialItem (item) ? noTagText : item[listDataId].toString();
    GUI_Base::lookAndFeel->drawListRow (rowNumber, g, width, height, text, rowIsSelected, false);
}

void SaveMenu_List::updateLookAndFeel()
{
    if (GUI_Base::lookAndFeel == nullptr)
        return;

    const auto height = juce::jmax (1, GUI_Base::lookAndFeel->getRowHeight());
    setRowHeight (height);
    // The vertical scroll step follows the row height, so it has to be set again whenever that
    // height changes.
    getViewport()->setSingleStepSizes (20, height);
    updateContent();
}

void SaveMenu_List::resized()
{
    layOutList (*this, 0.025f);
}

void SaveMenu_List::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    if (parent == listTree && !rebuilding)
        refreshContent();
}

// If the removed row leaves the selection pointing past the end, updateContent trims it and calls
// selectedRowsChanged, which falls back to "NO TAG" when no row remains selected.
void SaveMenu_List::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)
{
    if (parent == listTree && !rebuilding)
        refreshContent();
}
} // namespace halvane::ptb
