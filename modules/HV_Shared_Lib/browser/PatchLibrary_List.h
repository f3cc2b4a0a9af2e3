#pragma once

#include "HV_Shared_Lib/browser/GUI_Base.h"
#include "HV_Shared_Lib/browser/TransformablePopup.h"
#include "HV_Shared_Lib/ptb/MDL_Manager.h"

#include <functional>
#include <memory>

namespace halvane::gui
{
class AlertManager;
}

namespace halvane::ptb
{
class PatchManager;

/** One column of the patch library: a list box over the children of its own tree (one
    `PatchLibraryListItem` per row, its text in `ListData`). It mirrors its selection into the items'
    `selected` flags and into the instance's view state (by the rows' texts, so a rescan never turns
    a stored selection into another tag), follows the library's selected entry, sorts, moves the
    keyboard focus between columns with the arrow keys and, in the Collection column ("colLBState"),
    offers "Export", "Rename" and "Delete" for the selected collection. Row 0 of a tag column is the
    "ALL" row, marked by the `specialRow` flag: a tag that happens to be named "ALL" is ordinary data.
    Message thread. */
class PatchLibrary_List : public GUI_Base, public juce::ListBox, public juce::ListBoxModel, public MDL_Manager::Listener
{
public:
    static inline const juce::Identifier itemType{"PatchLibraryListItem"};
    static inline const juce::Identifier listDataId{"ListData"};
    static inline const juce::Identifier selectedId{"selected"};
    static inline const juce::Identifier colOrderId{"colOrder"};
    static inline const juce::Identifier specialRowId{"specialRow"};
    static inline const juce::Identifier pathId{"path"};
    static inline const juce::Identifier favouriteId{"favourite"};
    static inline const juce::Identifier alphaId{"alpha"};
    static inline const juce::Identifier multidragId{"multidrag"};
    static inline const juce::String allText{"ALL"};
    static inline const juce::String collectionStateKey{"colLBState"};

    PatchLibrary_List (const juce::String& treeType, std::shared_ptr<juce::ValueTree> guiProperties, const juce::String& stateKey,
                       PatchManager& patchManager, MDL_Manager& libraryManager, halvane::gui::AlertManager* alertManager);
    /** A list without library, patch manager or alerts, with a private view state. */
    explicit PatchLibrary_List (const juce::String& treeType);
    ~PatchLibrary_List() override;

    void updateLookAndFeel() override;
    virtual void sortItems (int newSortType);
    virtual void refreshContent();
    virtual void selectPrevious (bool extendSelection);
    virtual void selectNext (bool extendSelection);
    virtual void setSelectedEntry (const juce::ValueTree& entry);
    virtual void initListPopup();

    /** Rebuilds the column: the "ALL" row, then one row per value; selects "ALL". */
    void setItems (const juce::StringArray& values);
    void addItemIfMissing (const juce::String& text);
    void clearItems();
    /** The first data row with this text (the "ALL" row is not data). */
    juce::ValueTree findItemByListData (const juce::String& text) const;
    juce::Array<juce::var> getSelectedRowNumbers() const;
    /** Stores the selected rows' texts under the state key (the "ALL" row as "ALL"). */
    void storeSelectionState();
    /** Selects the rows whose texts are stored under the state key; texts no longer listed are
        dropped. Row numbers (the defaults) are taken as rows. `exclusive` keeps only the last stored
        row that is still listed, as a column that selects one value at a time restores. */
    void restoreSelectionState (bool exclusive = false);
    void setItemSelected (int row, bool isSelected);
    bool isCurrentCollection (int row) const;
    void showPopup();
    void applyCollectionOrder();
    bool isAllRow (int row) const;

    void showRenameCollectionDialog();
    /** Refuses (with a "WARNING") empty or blank names, commas and the reserved "ALL", "NO TAG" and
        "User"; asks before merging into an existing collection; then calls onRenameCollection. */
    void renameSelectedCollection (const juce::String& newName);
    void exportSelectedCollection();
    /** Asks first, then moves the collection's files to the trash; files that stay are listed in an
        "ERROR". */
    void deleteSelectedCollection();

    static juce::String getListData (const juce::ValueTree& item) { return item[listDataId].toString(); }
    static juce::String getPath (const juce::ValueTree& item) { return item[pathId].toString(); }

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void selectedRowsChanged (int lastRow) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void libraryEntryChanged (juce::ValueTree& entry) override;

    juce::ValueTree& getListTree() { return listTree; }
    TransformablePopup& getPopup() { return popup; }
    MDL_Manager* getLibraryManager() const { return libraryManager; }
    PatchManager* getPatchManager() const { return patchManager; }
    halvane::gui::AlertManager* getAlertManager() const { return alertManager; }

    std::function<void (juce::String collectionName)> onExportCollection;
    /** New name first, old name second. */
    std::function<void (juce::String newName, juce::String oldName)> onRenameCollection;
    /** New path first, old path second. */
    std::function<void (juce::String newPath, juce::String oldPath)> onRenamePatch;

    int sortType = 1;
    int columnPosition = 0;
    bool hasPopupItems = false;
    bool popupEnabled = true;
    bool restoringSelection = false;

protected:
    /** Shows a one-button report ("WARNING", "ERROR"); nothing without an alert manager. */
    void showReport (const juce::String& title, const juce::String& message);
    bool isCollectionColumn() const { return stateKey.toString() == collectionStateKey; }
    juce::ValueTree getChild (int row) const { return listTree.getChild (row); }
    void addPopupItem (const juce::String& text, std::function<void()> action);
    /** The "Enter a new name" prompt with "Confirm" and "Cancel"; `onConfirm` gets the typed text. */
    void showNamePrompt (const juce::String& title, std::function<void (const juce::String&)> onConfirm);

    std::shared_ptr<juce::ValueTree> guiProperties;
    juce::Identifier stateKey;
    juce::ValueTree listTree;
    PatchManager* patchManager = nullptr;
    halvane::gui::AlertManager* alertManager = nullptr;
    MDL_Manager* libraryManager = nullptr;
    TransformablePopup popup;
    juce::ValueTree selectedEntry;

private:
    void applyCollectionRename (const juce::String& newName, const juce::String& oldName);
    void construct();

    JUCE_DECLARE_NON_COPYABLE (PatchLibrary_List)
};
} // namespace halvane::ptb
