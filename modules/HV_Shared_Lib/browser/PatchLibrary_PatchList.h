#pragma once

#include "HV_Shared_Lib/browser/PatchLibrary_List.h"
#include "HV_Shared_Lib/platform/LinkOpener.h"

namespace halvane::ptb
{
/** The patch column: one row per library entry passing the filter and search. Choosing a row only
    marks its entry selected in the library (which loads it); the column follows the library's
    selected entry and keeps its row selected and visible. Offers wrapping previous/next stepping,
    random choice, the popup "Delete Patch", "Show Patch File", "Rename Patch", a double-click
    callback, and marks rows for a multi-patch drag while the program-change list is shown.
    Message thread. */
class PatchLibrary_PatchList : public PatchLibrary_List, public juce::ValueTree::Listener
{
public:
    PatchLibrary_PatchList (const juce::String& treeType, std::shared_ptr<juce::ValueTree> guiProperties,
                            const juce::String& stateKey, PatchManager& patchManager, MDL_Manager& libraryManager,
                            halvane::gui::AlertManager* alertManager);
    explicit PatchLibrary_PatchList (const juce::String& treeType);
    ~PatchLibrary_PatchList() override;

    void refreshContent() override;
    void selectPrevious (bool extendSelection) override;
    void selectNext (bool extendSelection) override;
    void setSelectedEntry (const juce::ValueTree& entry) override;
    void initListPopup() override;
    virtual void selectCurrentPatchRow();
    virtual void selectRandom();

    void addPatchItem (juce::ValueTree entry, int alphaIndex);
    void sortPatches (int newSortType);
    juce::ValueTree findRowByPath (const juce::String& path) const;
    bool hasSelectedEntry() const;
    void clearMultiDrag();
    int getNumMultiDragRows() const;
    bool isMultiDragActive() const;
    /** The marked rows as a "multidragVT" tree, in the column's sort order. */
    juce::ValueTree createMultiDragTree() const;

    /** Asks for the new name; a factory patch is refused at once with a "WARNING". */
    void showRenamePatchDialog();
    /** Renames within the patch's own folder. Refuses (with a "WARNING") an invalid name and a name
        whose file belongs to another patch; the patch's own name changes nothing. */
    void renameSelectedPatch (const juce::String& newName);
    /** Moves the file to the trash without a question; a failed move is reported with its reason and
        the row stays. A factory patch is refused with a "WARNING". */
    void deleteSelectedPatch();

    /** True when the row's patch lies in the factory data, which is never changed. */
    bool isFactoryRow (const juce::ValueTree& row) const;
    /** Shows the selected patch's folder in the file manager; when no program takes it, an alert
        says so and gives the file's path to copy. A missing file is not shown. */
    void showSelectedPatchFile();

    /** Hands folders to the desktop; tests replace its launcher. */
    LinkOpener desktopOpener;

    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& event) override;
    void selectedRowsChanged (int lastRow) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paintOverChildren (juce::Graphics&) override {}
    void libraryEntryChanged (juce::ValueTree& entry) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    const juce::ValueTree& getSelectedEntry() const { return selectedEntry; }

    int anchorRow = -1;
    std::function<void()> onDoubleClick;
    juce::Random random;
    bool programChangeShown = false;
    bool muteSelectionChanges = false;

private:
    void selectInLibrary (const juce::ValueTree& item);
    int findRowIndexByPath (const juce::String& path) const;

    JUCE_DECLARE_NON_COPYABLE (PatchLibrary_PatchList)
};
} // namespace halvane::ptb
