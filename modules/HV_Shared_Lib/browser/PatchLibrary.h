#pragma once

#include "HV_Shared_Lib/browser/IconButton.h"
#include "HV_Shared_Lib/browser/LibraryListingSign.h"
#include "HV_Shared_Lib/browser/ListHeader.h"
#include "HV_Shared_Lib/browser/PatchLibrary_PatchList.h"
#include "HV_Shared_Lib/browser/ProgramChange_List.h"
#include "HV_Shared_Lib/browser/TransformablePopup.h"
#include "HV_Shared_Lib/ptb/PatchManager.h"
#include "HV_Shared_Lib/utils/ValueTreeListener.h"

#include <functional>
#include <memory>
#include <vector>

namespace halvane::gui
{
class AlertManager;
class AlertWithThread;
} // namespace halvane::gui

namespace halvane::ptb
{
/** The browser's main page: four tag columns (Collection, Category, Types, Timbres) that narrow one
    another from left to right, the patch column with its search field and sort menu, and on request
    the program-change column.

    Filtering: each column's set is recomputed from the rows selected in it, out of the set the column
    to its left leaves: a union of the selected values in Collection and Category, and in Types and
    Timbres a union (OR) or an intersection (AND) after their switches. An entry appears at most once.
    The "ALL" row passes the whole set on. A search term narrows the patch column; a term beginning
    with "~" searches the whole library for the rest of the term, ignoring the tag columns.

    It also rescans the library behind a progress alert and reports what the scan found (invalid and
    duplicate files), rebuilds itself after removals, and restores the column selections it had.
    While the folders are listed in the background a sign at the foot of the patch column counts the
    files looked at.
    Message thread only; the rescan itself runs on the alert's job thread. */
class PatchLibrary : public GUI_Base,
                     public juce::Component,
                     public juce::ValueTree::Listener,
                     public juce::TextEditor::Listener,
                     public PatchManager::Listener,
                     public MDL_Manager::Listener
{
public:
    /** The white separator line along the right edge of the Timbres column. */
    class WhiteBorder : public juce::Component
    {
    public:
        WhiteBorder() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics& g) override;
    };

    static inline const juce::Identifier collectionListType{"Col_VT"};
    static inline const juce::Identifier categoryListType{"Cat_VT"};
    static inline const juce::Identifier typesListType{"Type_VT"};
    static inline const juce::Identifier timbresListType{"Timbre_VT"};
    static inline const juce::Identifier patchListType{"Patch_VT"};
    static inline const juce::String clearSlotsQuestion{"Clear all Program Change assignments?\nThis action cannot be undone."};

    PatchLibrary (PatchManager& patchManager, std::shared_ptr<juce::ValueTree>& viewState,
                  halvane::gui::AlertManager* alertManager);
    ~PatchLibrary() override;

    /** Refreshes the five lists' contents in column order. */
    virtual void refreshListBoxes();
    /** Empties the five lists and fills the Collection column from the library. Selects nothing. */
    virtual void refreshAllLists();
    /** Rebuilds the patch column from the Timbres column's set (filtered) or the whole library. */
    virtual void populatePatchList (bool filtered);
    virtual void selectPreviousPatch();
    virtual void selectNextPatch();
    virtual void selectRandomPatch();
    virtual void setSortType (int sortType);
    /** Asks whether to convert legacy patches when the last scan found some; true when it asked. */
    virtual bool launchLegacyPatchesDialogue();
    virtual juce::ValueTree& getMetadataLibraryTree();

    /** Rescans the patch folders behind "REFRESHING...", rebuilds the view and reports problems. */
    void refreshFromPatchFiles();
    /** Reports duplicates, offers to trash invalid files and lists the files that could not be read
        as patches with the reason; true when an alert was shown. */
    bool launchInvalidPatchesDialogue();
    /** Re-selects the rows a copy of the view state holds (stored by text) in the four tag columns. */
    void updateListboxesAfterSave (juce::ValueTree savedViewState);
    void reloadLibraryAndSelectAll();
    void selectAllInTagLists();
    void setShowProgramChange (bool show);
    void restoreListSelections();
    void initSortTypesPopup();
    /** The "Clear all Program Change assignments?" question; "Clear" empties all 128 slots. */
    void showClearSlotsQuestion();

    /** One filter step, run whenever a row of a tag column changes its `selected` mark: the changed
        column's set is recomputed and the next column refilled (which runs the next step), down to
        the patch column. */
    void applyTagSelection (const juce::Identifier& listType, const juce::String& value, bool selected);
    /** Collects an entry's collection (into the Collection column), category, types and timbres. */
    void addEntryTags (const juce::ValueTree& entry);

    /** A file's name as the problem reports show it: without its extension, unless the extension's
        dot is the name's first character. */
    static juce::String getDisplayName (const juce::File& file);
    /** Up to eleven display names, each followed by ", ", then "..." when there are more. */
    static juce::String buildNameList (const std::vector<juce::File>& files);
    /** Up to eleven lines "<file name>: <reason>", then "..." when there are more. */
    static juce::String buildReasonList (const std::vector<LibraryScanner::UnreadableFile>& files);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void libraryEntriesRemoved (juce::ValueTree& entry) override;
    /** A background update changed the library: the lists are rebuilt, keeping the selections. */
    void libraryUpdated() override;

    /** Set by the owner. */
    std::function<void (bool, juce::ValueTree&)> onFavouriteChanged;
    std::function<void (int, juce::ValueTree&)> onAlphaChanged;
    /** Called after every rebuild from a rescan or conversion, before the reports: the owner refreshes
        the save dialog's tag lists and the import page's collection list. */
    std::function<void()> onLibraryRebuilt;
    /** The folder legacy patches are converted into; the user patch folder when not set. */
    std::function<juce::String()> getSaveDirectory;

    halvane::ValueTreeListener propsListener;
    std::shared_ptr<juce::ValueTree> browserProps;
    std::shared_ptr<juce::ValueTree>& viewState;
    PatchManager* patchManager;
    halvane::gui::AlertManager* alertManager;
    MDL_Manager* metadataLibrary;

    juce::ValueTree collectionFiltered{"Col_FVT"}, categoryFiltered{"Cat_FVT"}, typesFiltered{"Type_FVT"},
        timbresFiltered{"Timbre_FVT"};
    juce::StringArray categoryTags, typesTags, timbresTags;
    bool typesAndMode = false;
    juce::TextButton typesAndOrButton;
    bool timbresAndMode = false;
    juce::TextButton timbresAndOrButton;

    ListHeader collectionHeader{"Collection"};
    PatchLibrary_List collectionList;
    ListHeader categoryHeader{"Category"};
    PatchLibrary_List categoryList;
    ListHeader typesHeader{"Types"};
    PatchLibrary_List typesList;
    ListHeader timbresHeader{"Timbres"};
    PatchLibrary_List timbresList;
    ListHeader patchHeader{"Patch"};
    PatchLibrary_PatchList patchList;
    ListHeader programChangeHeader{"Program Change"};
    ProgramChange_List programChangeList;

    bool showProgramChange = false;
    juce::String searchText;
    bool searchActive = false;
    TransformablePopup sortPopup;
    IconButton sortButton;
    IconButton refreshButton;
    IconButton collectionMenuButton;
    IconButton clearSlotsButton;
    float columnCount = 5.0f;
    WhiteBorder whiteBorder;
    /** Over the foot of the patch column while the folders are still being listed. */
    LibraryListingSign listingSign { [this]
                                     {
                                         return patchManager->isUpdatingLibrary() ? std::optional<int> (patchManager->getNumFilesLookedAt())
                                                                                  : std::nullopt;
                                     } };

protected:
    /** Legacy patches or banks the last scan found; none here (no legacy format is read). */
    virtual int getNumLegacyPatches() const { return 0; }
    /** Converts legacy patches into `folder`; job thread. Nothing here. */
    virtual void convertLegacyPatches (halvane::gui::AlertWithThread* job, const juce::String& folder)
    {
        juce::ignoreUnused (job, folder);
    }
    void launchScanLegacyPatchesTask();
    /** The entry property the search looks at: "name", "author" or "notes". */
    juce::String getSearchProperty() const;
    bool passesSearch (const juce::ValueTree& entry) const;
    /** What makes an entry one entry when the filters drop duplicates: its patch file here; a view
        listing several entries per file (one per layer) adds what tells them apart. */
    virtual juce::String getEntryIdentity (const juce::ValueTree& entry) const;

private:
    void rebuildAfterRescan();
    void rebuildKeepingView();
    /** Restores one tag column's stored selection by text; "ALL" when nothing stored is listed.
        Collection and Category restore only their last stored row (`exclusive`). */
    void restoreListSelection (PatchLibrary_List& list, bool exclusive);
    /** False, changing nothing, while no row of the column is marked. */
    bool recomputeFilteredSet (const juce::ValueTree& source, juce::ValueTree& target, const PatchLibrary_List& list,
                               const juce::Identifier& key, bool andMode);
    void onAndOrClicked (juce::TextButton& button, bool& andMode, PatchLibrary_List& list);
    void updateAndOrButton (juce::TextButton& button, bool& andMode);
    void onBrowserPropertyChanged (juce::ValueTree& tree, const juce::Identifier& property);
    void applySearchText (const juce::String& text);
    std::vector<PatchLibrary_List*> getTagLists();
    std::vector<PatchLibrary_List*> getAllLists();

    JUCE_DECLARE_NON_COPYABLE (PatchLibrary)
};
} // namespace halvane::ptb
