#pragma once

#include "HV_Shared_Lib/browser/GUI_Base.h"

#include <memory>

namespace halvane::ptb
{
class MDL_Manager;
class PatchManager;

/** One tag column of the save dialog (Collection, Category, Types or Timbres): the distinct values
    the library holds for its key, below a first "NO TAG" row. It mirrors its selection into the
    items' `selected` flags (which the dialog turns into metadata) and into the instance's view state.
    "NO TAG" is never selected together with a tag, an empty selection falls back to it, and a
    multiple-choice list holds at most ten tags. The "NO TAG" row is marked by the `specialRow` flag,
    so a tag that happens to be called "NO TAG" is ordinary data. Message thread. */
class SaveMenu_List : public GUI_Base, public juce::ListBox, public juce::ListBoxModel, public juce::ValueTree::Listener
{
public:
    static inline const juce::Identifier itemType{"SaveMenuListItem"};
    static inline const juce::Identifier listDataId{"ListData"};
    static inline const juce::Identifier selectedId{"selected"};
    static inline const juce::Identifier specialRowId{"specialRow"}; // the name the sort comparators read
    static inline const juce::String noTagText{"NO TAG"};
    static inline const juce::Identifier collectionTreeType{"Edit_Col_VT"};
    static inline const juce::Identifier categoryTreeType{"Edit_Cat_VT"};
    static inline const juce::Identifier typesTreeType{"Edit_Type_VT"};
    static inline const juce::Identifier timbresTreeType{"Edit_Timbre_VT"};

    /** Most tags a multiple-choice list may hold (types0 .. types9). */
    static constexpr int maxSelectedTags = 10;

    SaveMenu_List (const juce::String& treeType, PatchManager* patchManager, MDL_Manager* libraryManager,
                   std::shared_ptr<juce::ValueTree> guiProperties, const juce::Identifier& stateKey);
    ~SaveMenu_List() override;

    void setMultiSelect (bool shouldBeMulti);
    bool isMultiSelect() const noexcept { return multiSelect; }

    /** Rebuilds the rows from the library entries' values of `key` (key0 .. key9 when `indexed`),
        remembering the selected texts for reselectStoredItems(). */
    void populateFromLibrary (const juce::ValueTree& library, const juce::String& key, bool indexed);

    /** Collection order for the Collection list, name order otherwise; "NO TAG" first. */
    void sortItems();

    /** Selects the rows whose texts were selected before the last rebuild; "NO TAG" when none is left. */
    void reselectStoredItems();

    /** Selects a row (alone when `exclusive` or single-choice) and sets its item's `selected`. */
    void selectItem (int row, bool exclusive);

    /** Deselects every row; the list then falls back to "NO TAG". */
    void clearSelection();

    /** The data row whose `ListData` equals the text exactly; an invalid tree when none. */
    juce::ValueTree findItemByListData (const juce::String& text) const;

    /** Appends a typed tag unless a data row holds it already; returns its row, -1 when not added. */
    int addTag (const juce::String& text);

    void refreshContent();
    juce::Array<juce::var> getSelectedRowNumbers() const;

    /** The selection stored under the state key (read it before the list changes: every selection
        change stores the new one). */
    juce::var getStoredSelection() const;

    /** Replaces the selection by stored rows: texts select the tag of that text, numbers that row;
        what the list no longer holds is dropped. */
    void restoreSelection (const juce::var& stored);

    static bool isSpecialItem (const juce::ValueTree& item) { return (bool)item[specialRowId]; }
    juce::ValueTree& getListTree() noexcept { return listTree; }
    const juce::StringArray& getSelectedValues() const noexcept { return selectedValues; }

    void updateLookAndFeel() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void selectedRowsChanged (int lastRow) override;

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    /** -1 leftmost, 0 middle, 1 rightmost: which arrow keys move the focus to a neighbour. */
    int columnPosition = 0;

private:
    void rememberSelectionAndClear();
    void updateSelectionFlags (int lastRow);
    void applyCollectionOrder();
    void storeSelectionState();
    void selectExclusively (int row);

    PatchManager* patchManager = nullptr;
    MDL_Manager* libraryManager = nullptr;
    std::shared_ptr<juce::ValueTree> guiProperties;
    juce::Identifier stateKey;
    bool multiSelect = false;
    juce::ValueTree listTree;
    juce::StringArray selectedValues;
    bool rebuilding = false; // rows are being replaced: selection callbacks wait for the new rows

    JUCE_DECLARE_NON_COPYABLE (SaveMenu_List)
};
} // namespace halvane::ptb
