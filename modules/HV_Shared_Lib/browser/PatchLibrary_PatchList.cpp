/*
 * Keeps the patch column and the library's selection in step, using the patch path as the identity
 * of a row because row numbers change with sorting and filtering. Stepping and random choice only
 * hand a path to the library through `selectInLibrary`; the row itself is selected when the
 * library reports the entry to `libraryEntryChanged`, which leads through `setSelectedEntry` to
 * `selectCurrentPatchRow`. A row chosen in the list box takes the opposite way through
 * `selectedRowsChanged`, and `muteSelectionChanges` keeps the two directions from feeding each
 * other. Marks for a multi-patch drag are stored as `multidrag` flags on the row trees, where the
 * row components set them.
 */
#include "PatchLibrary_PatchList.h"

#include "HV_Shared_Lib/browser/BrowserDesktop.h"
#include "HV_Shared_Lib/browser/LookAndFeel.h"
#include "HV_Shared_Lib/browser/PatchBrowserTexts.h"
#include "HV_Shared_Lib/browser/PatchLibrary_Patch_ListRowComponent.h"
#include "HV_Shared_Lib/browser/PatchSortComparators.h"
#include "HV_Shared_Lib/gui/AlertManager.h"
#include "HV_Shared_Lib/gui/UnopenedLinkAlert.h"

namespace halvane::ptb
{
PatchLibrary_PatchList::PatchLibrary_PatchList (const juce::String& treeType, std::shared_ptr<juce::ValueTree> viewState,
                                                const juce::String& key, PatchManager& patches, MDL_Manager& library,
                                                halvane::gui::AlertManager* alerts)
    : PatchLibrary_List (treeType, std::move (viewState), key, patches, library, alerts)
{
    // Virtual calls do not reach further subclasses during construction, so the qualified name
    // spells out which popup is built here.
    PatchLibrary_PatchList::initListPopup();
    // The listener also receives property changes of the child rows, which is how
    // `valueTreePropertyChanged` hears of favourite and alpha changes.
    listTree.addListener (this);
}

PatchLibrary_PatchList::PatchLibrary_PatchList (const juce::String& treeType) : PatchLibrary_List (treeType)
{
    listTree.addListener (this);
}

PatchLibrary_PatchList::~PatchLibrary_PatchList()
{
    // This object is its own list box model. Detaching it first keeps the base list box from
    // calling back into the model after this part has been destroyed.
    setModel (nullptr);
    listTree.removeListener (this);
}

void PatchLibrary_PatchList::refreshContent()
{
    // The height is set before `updateContent` so that the rows are laid out with it.
    if (GUI_Base::lookAndFeel != nullptr)
        setRowHeight (GUI_Base::lookAndFeel->getRowHeight());

    updateContent();
    repaint();
    // Comes last because the selected patch may now sit at another row number and has to be found
    // again by its path.
    selectCurrentPatchRow();
}

// Returns -1 when no row has the path: `findRowByPath` then gives an invalid tree, which is not a
// child of the list.
int PatchLibrary_PatchList::findRowIndexByPath (const juce::String& path) const
{
    return listTree.indexOf (findRowByPath (path));
}

// Changes nothing in the list box. The row is highlighted later, when the library reports the
// entry as selected.
void PatchLibrary_PatchList::selectInLibrary (const juce::ValueTree& item)
{
    if (libraryManager != nullptr)
        libraryManager->setSelected (getPath (item), true);
}

void PatchLibrary_PatchList::selectNext (bool)
{
    const auto numRows = listTree.getNumChildren();

    if (hasSelectedEntry())
    {
        const auto index = findRowIndexByPath (getPath (selectedEntry));
        // Wraps at the end, and starts at the top when the selected patch is not listed. With 5
        // rows, index 2 leads to 3, while 4 and -1 both lead to 0.
        selectInLibrary (listTree.getChild (index < 0 || index + 1 >= numRows ? 0 : index + 1));
    }
    else if (numRows > 0)
    {
        selectInLibrary (listTree.getChild (0));
    }
}

void PatchLibrary_PatchList::selectPrevious (bool)
{
    const auto numRows = listTree.getNumChildren();

    if (hasSelectedEntry())
    {
        const auto index = findRowIndexByPath (getPath (selectedEntry));
        // Wraps at the start, and a patch that is not listed counts as being before the first row.
        // With 5 rows, index 3 leads to 2, while 0 and -1 both lead to 4.
        selectInLibrary (listTree.getChild (index <= 0 ? numRows - 1 : index - 1));
    }
    else if (numRows > 0)
    {
        selectInLibrary (listTree.getChild (numRows - 1));
    }
}

void PatchLibrary_PatchList::setSelectedEntry (const juce::ValueTree& entry)
{
    // This is the library's entry, not a row of `listTree`; the two are matched by path only.
    selectedEntry = entry;
    selectCurrentPatchRow();
}

void PatchLibrary_PatchList::initListPopup()
{
    // Cleared first so that a second call does not list the commands twice.
    popup.menu.clear();
    addPopupItem ("Delete Patch", [this] { deleteSelectedPatch(); });
    addPopupItem ("Show Patch File", [this] { showSelectedPatchFile(); });
    addPopupItem ("Rename Patch", [this] { showRenamePatchDialog(); });
    hasPopupItems = true;
}

void PatchLibrary_PatchList::selectCurrentPatchRow()
{
    if (!hasSelectedEntry())
        return;

    // `selectRow` calls `selectedRowsChanged` before it returns. Unmuted, that would store the
    // view state and select the patch in the library again, although the library is where the
    // change came from. The old value returns on each way out of the method.
    const juce::ScopedValueSetter<bool> mute (muteSelectionChanges, true);
    const auto index = findRowIndexByPath (getPath (selectedEntry));

    // The selected patch has no row at the moment, for instance because a filter hides it. The
    // list box keeps the selection it has, and `selectedEntry` is kept for the next refresh.
    if (index < 0)
        return;

    if (!isRowSelected (index))
        selectRow (index);

    scrollToEnsureRowIsOnscreen (index);
}

void PatchLibrary_PatchList::selectRandom()
{
    // With one row that is already selected, the loop below would never find another and never
    // end.
    if (getNumRows() < 2)
        return;

    for (;;)
    {
        // Draws again until an unselected row comes up, so the other rows stay equally likely.
        // With 4 rows and row 2 selected, the choice falls on 0, 1 or 3.
        const auto row = random.nextInt (getNumRows());

        if (!isRowSelected (row))
        {
            selectInLibrary (listTree.getChild (row));
            return;
        }
    }
}

void PatchLibrary_PatchList::addPatchItem (juce::ValueTree entry, int alphaIndex)
{
    // The row is a new tree holding copies of three values, with the entry's name stored as
    // `ListData`. Later changes to the entry do not reach the row through this tree.
    juce::ValueTree item (itemType, {{listDataId, entry["name"]}, {pathId, entry[pathId]}, {favouriteId, entry[favouriteId]}});

    // Readers test whether the property exists, not its value, so index 0 counts as an alpha patch
    // and a negative index must leave the property out.
    if (alphaIndex >= 0)
        item.setProperty (alphaId, alphaIndex, nullptr);

    listTree.appendChild (item, nullptr);
}

void PatchLibrary_PatchList::sortPatches (int newSortType)
{
    // Kept because `createMultiDragTree` sorts the dragged rows by the same type.
    sortType = newSortType;
    PatchSortComparators::sortBy (listTree, newSortType);
    // Sorting moves rows while the list box remembers row numbers, so the selected patch is looked
    // up again by path.
    selectCurrentPatchRow();
}

juce::ValueTree PatchLibrary_PatchList::findRowByPath (const juce::String& path) const
{
    for (const auto& child : listTree)
        if (getPath (child) == path)
            return child;

    return {};
}

bool PatchLibrary_PatchList::hasSelectedEntry() const
{
    // An entry that was never set is an invalid tree. Its path reads as empty, so it counts as no
    // selection.
    return getPath (selectedEntry).isNotEmpty();
}

void PatchLibrary_PatchList::clearMultiDrag()
{
    // `child` is a copied handle to shared data, so the write reaches the row in the list.
    for (auto child : listTree)
        child.setProperty (multidragId, false, nullptr);

    // -1 means that no row is the starting point of a Shift range.
    anchorRow = -1;
}

int PatchLibrary_PatchList::getNumMultiDragRows() const
{
    int count = 0;

    for (const auto& child : listTree)
        if ((bool)child[multidragId])
            ++count;

    return count;
}

bool PatchLibrary_PatchList::isMultiDragActive() const
{
    return getNumMultiDragRows() > 0;
}

juce::ValueTree PatchLibrary_PatchList::createMultiDragTree() const
{
    juce::ValueTree tree ("multidragVT");

    for (const auto& child : listTree)
        if ((bool)child[multidragId])
            tree.appendChild (child.createCopy(), nullptr);

    PatchSortComparators::sortBy (tree, sortType);
    return tree;
}

void PatchLibrary_PatchList::showRenamePatchDialog()
{
    const auto row = listTree.getChild (getSelectedRow (0));

    // Refused before any name is typed: nothing the user writes could be used.
    if (isFactoryRow (row))
    {
        showReport ("WARNING", PatchBrowserTexts::factoryRename (getListData (row)));
        return;
    }

    showNamePrompt ("RENAME PATCH", [this] (const juce::String& name) { renameSelectedPatch (name); });
}

void PatchLibrary_PatchList::renameSelectedPatch (const juce::String& newName)
{
    if (!onRenamePatch)
        return;

    // Without a selection `getSelectedRow` gives -1, `getChild` an invalid tree and `getPath` an
    // empty string, which ends the method below.
    const auto oldPath = getPath (listTree.getChild (getSelectedRow (0)));

    if (oldPath.isEmpty())
        return;

    if (newName.trim().isEmpty() || !MDL_Manager::isValidPatchName (newName))
    {
        showReport ("WARNING", "This name cannot be used for a patch file. Please choose another name.");
        return;
    }

    const juce::File oldFile (oldPath);
    // Only the file name changes: the patch stays in its own folder.
    const auto newFile = oldFile.getSiblingFile (newName + oldFile.getFileExtension());

    // Must come before the `exists` test, since the patch's own file exists and would be reported
    // as a name already taken.
    if (newFile == oldFile)
        return;

    if (newFile.exists())
    {
        showReport ("WARNING",
                    "A file named \"" + newFile.getFileName() + "\" exists already in this folder. Please choose another name.");
        return;
    }

    // Only the two paths are worked out here; moving the file is left to the callback.
    onRenamePatch (newFile.getFullPathName(), oldPath);
}

void PatchLibrary_PatchList::deleteSelectedPatch()
{
    const auto row = listTree.getChild (getSelectedRow (0));
    const auto path = getPath (row);

    if (libraryManager == nullptr || path.isEmpty())
        return;

    if (isFactoryRow (row))
    {
        showReport ("WARNING", PatchBrowserTexts::factoryDelete (getListData (row)));
        return;
    }

    if (const auto result = libraryManager->removePatch (path, true, true); result.failed())
        showReport ("ERROR", PatchBrowserTexts::trashFailed (path, result.getErrorMessage()));
}

bool PatchLibrary_PatchList::isFactoryRow (const juce::ValueTree& row) const
{
    const auto path = getPath (row);
    // `juce::File` expects an absolute path, so this is tested before one is built. An empty or
    // relative path therefore never counts as factory data.
    return libraryManager != nullptr && juce::File::isAbsolutePath (path) && libraryManager->isFactoryFile (juce::File (path));
}

void PatchLibrary_PatchList::showSelectedPatchFile()
{
    const auto path = getPath (listTree.getChild (getSelectedRow (0)));

    if (path.isEmpty() || ! juce::File (path).exists())
        return;

    BrowserDesktop::reveal (desktopOpener, juce::File (path),
                            [this, path]
                            {
                                if (alertManager != nullptr)
                                    halvane::gui::UnopenedLinkAlert::show (*alertManager, "ERROR", PatchBrowserTexts::patchFileNotShown, path);
                            });
}

void PatchLibrary_PatchList::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (GUI_Base::lookAndFeel == nullptr)
        return;

    // In this mode the row is drawn without text or highlight; the row component passes the name
    // on in its own `paint`.
    if (programChangeShown)
    {
        GUI_Base::lookAndFeel->drawPatchRow (rowNumber, g, width, height, width, {}, false);
        return;
    }

    const auto item = listTree.getChild (rowNumber);
    // An alpha row gives up more width for its mark: at 200 pixels the text gets 150 instead of
    // 170.
    const auto textWidth = juce::roundToInt ((float)width * (item.hasProperty (alphaId) ? 0.75f : 0.85f));
    GUI_Base::lookAndFeel->drawPatchRow (rowNumber, g, width, height, textWidth, getListData (item), rowIsSelected);
}

// The list box hands over ownership of `existing`, so it must be either returned or deleted. A row
// past the end needs no component, and a fitting one is reused by binding it to the new row
// number.
juce::Component* PatchLibrary_PatchList::refreshComponentForRow (int rowNumber, bool, juce::Component* existing)
{
    if (rowNumber >= getNumRows())
    {
        delete existing;
        return nullptr;
    }

    if (auto* row = dynamic_cast<PatchLibrary_Patch_ListRowComponent*> (existing))
    {
        row->updateRow (rowNumber);
        return row;
    }

    delete existing;
    return new PatchLibrary_Patch_ListRowComponent (*this, rowNumber);
}

void PatchLibrary_PatchList::listBoxItemClicked (int, const juce::MouseEvent& event)
{
    if (event.getNumberOfClicks() < 2 && !programChangeShown && hasPopupItems &&
        (event.mods.isRightButtonDown() || event.mods.isCtrlDown()))
        showPopup();
}

void PatchLibrary_PatchList::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    if (!onDoubleClick || programChangeShown)
        return;

    const auto last = getLastRowSelected();
    // The library gets the choice before the callback runs.
    selectInLibrary (listTree.getChild (isRowSelected (last) ? last : -1));
    onDoubleClick();
}

void PatchLibrary_PatchList::selectedRowsChanged (int lastRow)
{
    // Set while `selectCurrentPatchRow` moves the selection to follow the library.
    if (muteSelectionChanges)
        return;

    storeSelectionState();

    // A negative row means that nothing is selected any more; the library then keeps its current
    // patch.
    if (lastRow >= 0)
        selectInLibrary (listTree.getChild (lastRow));
}

bool PatchLibrary_PatchList::keyPressed (const juce::KeyPress& key)
{
    // The arrow keys step through the library with wrapping instead of moving the list box's own
    // selection. While the program-change list is shown they are reported as unused, so another
    // component can take them.
    if (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey)
    {
        if (programChangeShown)
            return false;

        if (key == juce::KeyPress::upKey)
            selectPrevious (false);
        else
            selectNext (false);

        return true;
    }

    return PatchLibrary_List::keyPressed (key);
}

void PatchLibrary_PatchList::libraryEntryChanged (juce::ValueTree& entry)
{
    // An entry that loses its flag is ignored, so the column keeps its patch until another entry
    // is reported as selected.
    if ((bool)entry[selectedId])
        setSelectedEntry (entry);
}

void PatchLibrary_PatchList::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    const auto index = listTree.indexOf (tree);
    auto* row = dynamic_cast<PatchLibrary_Patch_ListRowComponent*> (getComponentForRowNumber (index));

    // Only rows on screen have a component. The others need no update here, because `updateRow`
    // reads the same properties when a component is bound to them.
    if (index < 0 || row == nullptr)
        return;

    // Setting the state silently matters: a notification would run the button's `onClick`, which
    // writes the property again.
    if (property == favouriteId)
        row->favouriteButton.setToggleState ((bool)tree[favouriteId], juce::dontSendNotification);
    else if (property == alphaId)
        row->alphaMark.setVisible (tree.hasProperty (alphaId));
}
} // namespace halvane::ptb
