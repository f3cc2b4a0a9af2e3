/*
 * Runs one tag column as a list box that is its own model, with a ValueTree holding one child per
 * row. A change of selection arrives in selectedRowsChanged, which stores the rows in the view
 * state and then writes the children's selected marks, by which the browser page filters. Row 0 is
 * the ALL row, and painting and selection rely on that position. Filling ends in refreshContent,
 * which sorts and repaints, so the items have to be in the tree before it runs. In the Collection
 * column a popup also exports, renames or deletes the topmost selected collection.
 */
#include "PatchLibrary_List.h"

#include "HV_Shared_Lib/browser/CollectionRemover.h"
#include "HV_Shared_Lib/browser/LookAndFeel.h"
#include "HV_Shared_Lib/browser/PatchLibrary_Collection_ListRowComponent.h"
#include "HV_Shared_Lib/browser/PatchSortComparators.h"
#include "HV_Shared_Lib/gui/AlertManager.h"
#include "HV_Shared_Lib/ptb/PatchManager.h"

namespace halvane::ptb
{
namespace
{
juce::ValueTree makeItem (const juce::String& text)
{
    return juce::ValueTree (PatchLibrary_List::itemType,
                            {{PatchLibrary_List::listDataId, text}, {PatchLibrary_List::selectedId, false}});
}

bool isReservedCollectionName (const juce::String& name)
{
    return name == "ALL" || name == "NO TAG" || name == "User";
}
} // namespace

PatchLibrary_List::PatchLibrary_List (const juce::String& treeType, std::shared_ptr<juce::ValueTree> viewState,
                                      const juce::String& key, PatchManager& patches, MDL_Manager& library,
                                      halvane::gui::AlertManager* alerts)
    : guiProperties (std::move (viewState)), stateKey (key), listTree (treeType), patchManager (&patches), alertManager (alerts),
      libraryManager (&library)
{
    construct();
    libraryManager->addListener (this);

    // Other columns never get these items here, so hasPopupItems stays unset and
    // listBoxItemClicked ignores their right clicks.
    if (isCollectionColumn() && popupEnabled)
        PatchLibrary_List::initListPopup();
}

// Stand-alone list: it registers with no library, and its selection is stored in a tree of its own
// instead of the shared view state.
PatchLibrary_List::PatchLibrary_List (const juce::String& treeType)
    : guiProperties (std::make_shared<juce::ValueTree> ("props")), stateKey ("state"), listTree (treeType)
{
    construct();
}

void PatchLibrary_List::construct()
{
    setModel (this);
    setWantsKeyboardFocus (true);
    setHasFocusOutline (true);
    popup.targetComponent = this;
}

PatchLibrary_List::~PatchLibrary_List()
{
    if (libraryManager != nullptr)
        libraryManager->removeListener (this);

    // The list box is its own model, so it is detached here, before the base class destructor
    // could call into a model that is already gone.
    setModel (nullptr);
}

void PatchLibrary_List::updateLookAndFeel()
{
    if (GUI_Base::lookAndFeel != nullptr)
        setRowHeight (GUI_Base::lookAndFeel->getRowHeight());
}

void PatchLibrary_List::sortItems (int newSortType)
{
    if (!listTree.isValid() || listTree.getNumChildren() == 0)
        return;

    // Only these columns record the sort type, and only the two alphabetical types reorder the
    // items. The Collection column ignores the type and follows the order of the patch folders.
    if (listTree.getType().toString() != "Col_VT")
    {
        sortType = newSortType;

        if (newSortType == PatchSortComparators::aToZ || newSortType == PatchSortComparators::zToA)
            PatchSortComparators::sortBy (listTree, newSortType);

        return;
    }

    applyCollectionOrder();
    PatchSortComparators::sortByCollectionOrder (listTree);

    // The sort may have moved the ALL row, while selectedRowsChanged and paintListBoxItem look for
    // it at row 0.
    for (int i = 0; i < listTree.getNumChildren(); ++i)
        if (isAllRow (i))
        {
            listTree.moveChild (i, 0, nullptr);
            break;
        }
}

void PatchLibrary_List::refreshContent()
{
    if (GUI_Base::lookAndFeel != nullptr)
        setRowHeight (GUI_Base::lookAndFeel->getRowHeight());

    updateContent();
    sortItems (sortType);
    repaint();
}

void PatchLibrary_List::selectPrevious (bool extendSelection)
{
    const auto lastRow = getLastRowSelected();
    const auto last = isRowSelected (lastRow) ? lastRow : -1;

    // With nothing selected the plain move picks row 0; from row 4 it goes to 3, and from row 0 it
    // stays there.
    if (extendSelection)
        selectRangeOfRows (last, last - 1);
    else
        selectRow (last == -1 ? 0 : juce::jmax (0, last - 1));
}

void PatchLibrary_List::selectNext (bool extendSelection)
{
    const auto lastRow = getLastRowSelected();
    const auto last = isRowSelected (lastRow) ? lastRow : -1;

    // In a list of 10 rows, row 9 stays at 9 and no selection gives row 0. An empty list gives -1,
    // which selects nothing.
    if (extendSelection)
        selectRangeOfRows (last, last + 1);
    else
        selectRow (juce::jmin (getNumRows() - 1, juce::jmax (0, last + 1)));
}

void PatchLibrary_List::setSelectedEntry (const juce::ValueTree& entry)
{
    selectedEntry = entry;
}

void PatchLibrary_List::initListPopup()
{
    // Clearing first lets this run again without doubling the entries.
    popup.menu.clear();
    addPopupItem ("Export", [this] { exportSelectedCollection(); });
    addPopupItem ("Rename", [this] { showRenameCollectionDialog(); });
    addPopupItem ("Delete", [this] { deleteSelectedCollection(); });
    hasPopupItems = true;
}

void PatchLibrary_List::addPopupItem (const juce::String& text, std::function<void()> action)
{
    juce::PopupMenu::Item item (text);
    item.setEnabled (true).setTicked (false).setAction (std::move (action));
    popup.menu.addItem (std::move (item));
}

void PatchLibrary_List::setItems (const juce::StringArray& values)
{
    listTree.removeAllChildren (nullptr);
    // Refreshing while the tree is empty makes the list box drop its old selection. Otherwise a
    // row 0 that was still selected would turn the selectRow (0) below into a no-op, and the new
    // ALL item would never get its selected mark.
    refreshContent();

    auto all = makeItem (allText);
    // The mark, not the text, identifies the ALL row, so a tag with the same text stays an
    // ordinary item.
    all.setProperty (specialRowId, true, nullptr);
    listTree.appendChild (all, nullptr);

    for (const auto& value : values)
        listTree.appendChild (makeItem (value), nullptr);

    refreshContent();
    selectRow (0);
}

void PatchLibrary_List::addItemIfMissing (const juce::String& text)
{
    if (!findItemByListData (text).isValid())
        listTree.appendChild (makeItem (text), nullptr);

    refreshContent();
}

void PatchLibrary_List::clearItems()
{
    listTree.removeAllChildren (nullptr);
    refreshContent();
}

// Skips the ALL row and compares the case too. Without a match it returns an invalid tree, which
// callers test with isValid or turn into index -1.
juce::ValueTree PatchLibrary_List::findItemByListData (const juce::String& text) const
{
    for (const auto& child : listTree)
        if (!(bool)child[specialRowId] && child[listDataId].toString() == text)
            return child;

    return {};
}

bool PatchLibrary_List::isAllRow (int row) const
{
    // A row out of range yields an invalid child without properties, hence false.
    return (bool)listTree.getChild (row)[specialRowId];
}

juce::Array<juce::var> PatchLibrary_List::getSelectedRowNumbers() const
{
    juce::Array<juce::var> rows;
    const auto selection = getSelectedRows();

    for (int i = 0; i < selection.size(); ++i)
        rows.add (selection[i]);

    return rows;
}

void PatchLibrary_List::storeSelectionState()
{
    // An empty selection is not stored, so clearing the list keeps the last stored rows for a
    // later restore. The flag stops restoreSelectionState from overwriting the very state it is
    // reading.
    if (restoringSelection || getNumSelectedRows() == 0 || guiProperties == nullptr)
        return;

    juce::Array<juce::var> texts;

    // Text still finds its item after the list was refilled or sorted, where a row number would
    // not. Rows 2 and 5 reading "Bass" and "Lead" are stored as ["Bass", "Lead"], the ALL row
    // alone as [0].
    for (const auto& row : getSelectedRowNumbers())
        texts.add (isAllRow ((int)row) ? row : juce::var (getListData (listTree.getChild ((int)row))));

    guiProperties->setProperty (stateKey, texts, nullptr);
}

void PatchLibrary_List::restoreSelectionState (bool exclusive)
{
    if (guiProperties == nullptr)
        return;

    // setSelectedRows below calls selectedRowsChanged before it returns, so the flag has to stay
    // set until the end of this method.
    const juce::ScopedValueSetter<bool> restoring (restoringSelection, true);
    juce::SparseSet<int> rows;

    if (const auto* stored = (*guiProperties)[stateKey].getArray())
    {
        for (const auto& value : *stored)
        {
            // Data rows are stored by their text, the "ALL" row by its number.
            const auto row = value.isString() ? listTree.indexOf (findItemByListData (value.toString())) : (int)value;

            // Stored texts that are no longer listed come out as -1 and are dropped here.
            if (row >= 0 && row < listTree.getNumChildren())
            {
                // The last value still listed wins: ["Bass", "Lead"] restores only "Lead", or
                // "Bass" once "Lead" has gone.
                if (exclusive)
                    rows.clear();
                rows.addRange ({row, row + 1});
            }
        }
    }

    // When nothing stored is listed the set is empty and this clears the selection; choosing a
    // fallback is left to the caller.
    setSelectedRows (rows);
}

void PatchLibrary_List::setItemSelected (int row, bool isSelected)
{
    auto child = listTree.getChild (row);

    if (child.isValid())
        child.setProperty (selectedId, isSelected, nullptr);
}

bool PatchLibrary_List::isCurrentCollection (int row) const
{
    return listTree.getChild (row)[listDataId] == selectedEntry["collection"];
}

void PatchLibrary_List::showPopup()
{
    if (popupEnabled)
        popup.showPopupMenu ([] (int) {});
}

void PatchLibrary_List::applyCollectionOrder()
{
    if (patchManager != nullptr)
        PatchSortComparators::applyCollectionOrder (listTree, patchManager->getExtraDirectories());
}

void PatchLibrary_List::showRenameCollectionDialog()
{
    showNamePrompt ("RENAME COLLECTION", [this] (const juce::String& name) { renameSelectedCollection (name); });
}

void PatchLibrary_List::showNamePrompt (const juce::String& title, std::function<void (const juce::String&)> onConfirm)
{
    if (alertManager == nullptr)
        return;

    alertManager->showAlertWithTextbox (
        title, "Enter a new name",
        [onConfirm = std::move (onConfirm)] (halvane::gui::AlertWithButtons* alert, juce::TextButton* button)
        {
            // Cancel, or an alert that ends without a button, leaves everything as it was. The
            // text compared here must match the label in the button list below.
            if (button == nullptr || button->getButtonText() != "Confirm")
                return;

            if (auto* box = dynamic_cast<halvane::gui::AlertWithTextbox*> (alert))
                onConfirm (box->textEditor->getText());
        },
        {"Confirm", "Cancel"});
}

void PatchLibrary_List::renameSelectedCollection (const juce::String& newName)
{
    const auto oldName = getListData (listTree.getChild (getSelectedRow (0)));
    const auto trimmed = newName.trim();

    if (trimmed.isEmpty() || newName.containsChar (',') || isReservedCollectionName (newName))
    {
        showReport ("WARNING", "Please choose another name: a collection name may not be empty, contain a comma or be \"ALL\", "
                               "\"NO TAG\" or \"User\".");
        return;
    }

    // Tested before the search for an existing name, which would find the collection itself and
    // offer to merge it with itself.
    if (oldName.isEmpty() || newName == oldName)
        return;

    if (findItemByListData (newName).isValid() && alertManager != nullptr)
    {
        alertManager->showAlertWithButtons ("WARNING",
                                            "A collection named \"" + newName + "\" exists already.\nMerge the two collections?",
                                            [this, newName, oldName] (halvane::gui::AlertWithButtons*, juce::TextButton* button)
                                            {
                                                // The answer comes after this method has returned,
                                                // so both names are captured by value.
                                                if (button != nullptr && button->getButtonText() == "Yes")
                                                    applyCollectionRename (newName, oldName);
                                            },
                                            {"Yes", "No"});
        return;
    }

    applyCollectionRename (newName, oldName);
}

void PatchLibrary_List::applyCollectionRename (const juce::String& newName, const juce::String& oldName)
{
    // The list does not touch its own items; the rename is up to the callback, and without one
    // nothing happens.
    if (onRenameCollection)
        onRenameCollection (newName, oldName);
}

void PatchLibrary_List::exportSelectedCollection()
{
    // With several rows selected only the topmost is exported; rename and delete pick their row
    // the same way.
    const auto child = listTree.getChild (getSelectedRow (0));

    if (child.isValid() && onExportCollection)
        onExportCollection (getListData (child));
}

void PatchLibrary_List::deleteSelectedCollection()
{
    const auto row = getSelectedRow (0);

    if (row < 0 || isAllRow (row))
        return;

    CollectionRemover::askAndRemove (alertManager, libraryManager, getListData (listTree.getChild (row)), {});
}

void PatchLibrary_List::showReport (const juce::String& title, const juce::String& message)
{
    if (alertManager != nullptr)
        alertManager->showAlertWithButtons (title, message, [] (halvane::gui::AlertWithButtons*, juce::TextButton*) {},
                                            {"Close"});
}

int PatchLibrary_List::getNumRows()
{
    return listTree.isValid() ? listTree.getNumChildren() : 0;
}

void PatchLibrary_List::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (GUI_Base::lookAndFeel == nullptr)
        return;

    // While ALL is selected no row shows which collection the current patch belongs to, so the
    // corner mark points it out.
    const auto showCornerMark = isCollectionColumn() && isRowSelected (0) && isCurrentCollection (rowNumber);
    GUI_Base::lookAndFeel->drawListRow (rowNumber, g, width, height, getListData (listTree.getChild (rowNumber)), rowIsSelected,
                                        showCornerMark);
}

// The list box hands over ownership of the existing component: it must be returned for reuse or
// deleted. Returning nullptr leaves the row to paintListBoxItem alone.
juce::Component* PatchLibrary_List::refreshComponentForRow (int rowNumber, bool, juce::Component* existing)
{
    if (!isCollectionColumn() || patchManager == nullptr)
    {
        delete existing;
        return nullptr;
    }

    // The list box also asks for the blank rows below the last item.
    if (rowNumber >= getNumRows())
    {
        delete existing;
        return nullptr;
    }

    if (auto* row = dynamic_cast<PatchLibrary_Collection_ListRowComponent*> (existing))
    {
        row->updateRow (rowNumber);
        return row;
    }

    delete existing;
    std::array<juce::Image, PatchIcons::numIcons> icons;

    // Copying a juce::Image shares its pixel data, so each row component can hold its own set
    // cheaply.
    for (int i = 0; i < PatchIcons::numIcons; ++i)
        icons[(size_t)i] = patchManager->getIcon (i);

    return new PatchLibrary_Collection_ListRowComponent (*this, rowNumber, icons);
}

void PatchLibrary_List::listBoxItemClicked (int, const juce::MouseEvent& event)
{
    // A Ctrl click on the only selected row deselects it, which would leave the column without a
    // filter, so the selection falls back to ALL. The popup then stays closed, because its test
    // below excludes that row.
    if ((event.mods.isCtrlDown() || event.mods.isShiftDown()) && getNumSelectedRows() == 0)
        selectRow (0);

    if (!hasPopupItems)
        return;

    const auto row = getSelectedRow (0);

    if ((event.mods.isRightButtonDown() || event.mods.isCtrlDown()) && row >= 0 && !isAllRow (row) && popupEnabled)
        showPopup();
}

void PatchLibrary_List::selectedRowsChanged (int lastRow)
{
    if (lastRow != 0)
    {
        storeSelectionState();

        // Picking a specific row ends ALL. deselectRow calls back into this method, so with ALL
        // selected, a Ctrl click on "Lead" first stores [0, "Lead"] and then, in the nested call,
        // ["Lead"].
        if (lastRow > 0 && isRowSelected (0) && isAllRow (0))
            deselectRow (0);
    }
    else
    {
        repaint();
        storeSelectionState();
    }

    // Old marks go first, then the new ones are set, and the tree's listeners hear each change.
    // Moving from row 2 to row 5 briefly leaves no row marked, a state in which the browser page
    // keeps its filtered set; marking row 5 then recomputes it. Setting the new marks first would
    // briefly filter by both rows.
    for (auto child : listTree)
        child.setProperty (selectedId, false, nullptr);

    for (const auto& row : getSelectedRowNumbers())
        setItemSelected ((int)row, true);
}

bool PatchLibrary_List::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::upKey)
        selectPrevious (false);
    else if (key == juce::KeyPress::downKey)
        selectNext (false);
    else
        return moveFocusBetweenColumns (*this, key, columnPosition);

    return true;
}

void PatchLibrary_List::resized()
{
    layOutList (*this, 0.025f);
}

void PatchLibrary_List::libraryEntryChanged (juce::ValueTree& entry)
{
    // Library entries carry the same selected property as the rows; only the selected entry
    // decides where the corner mark goes.
    if (!(bool)entry[selectedId])
        return;

    setSelectedEntry (entry);

    if (isCollectionColumn())
        refreshContent();
}
} // namespace halvane::ptb
