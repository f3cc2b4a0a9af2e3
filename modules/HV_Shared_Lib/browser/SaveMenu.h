#pragma once

#include "HV_Shared_Lib/browser/IconButton.h"
#include "HV_Shared_Lib/browser/ListHeader.h"
#include "HV_Shared_Lib/browser/SaveMenu_List.h"
#include "HV_Shared_Lib/browser/TextBar.h"
#include "HV_Shared_Lib/browser/TransformablePopup.h"
#include "HV_Shared_Lib/browser/TriangleButton.h"
#include "HV_Shared_Lib/browser/WhiteBorder.h"
#include "HV_Shared_Lib/ptb/PatchManager.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace halvane::gui
{
class AlertManager;
}

namespace halvane::ptb
{
/** The save dialog: gathers the metadata of a patch about to be saved under a new name (name,
    author, notes, macro labels, one collection, one category, up to ten types and timbres) in the
    working tree `metadataTree` (type "IVT"), and the folder to save into. It fills itself from the
    library entry that becomes selected, offers the library's tag values in four lists, takes new tags,
    suggests authors of the user's own patches and keeps its input across editor re-creation in the
    instance's `IVT_State`. It writes no patch file itself: the browser saves from its tree.
    Message thread. */
class SaveMenu : public GUI_Base,
                 public juce::Component,
                 public juce::ValueTree::Listener,
                 public PatchManager::Listener,
                 public juce::TextEditor::Listener,
                 public MDL_Manager::Listener
{
public:
    /** A field for a new tag value with its plus button. */
    struct AddNewComp
    {
        AddNewComp();

        TextBar textBar;
        IconButton addButton;
    };

    /** The author suggestions: a triangle that opens a popup of the authors of user patches. */
    struct AutoFillComponent
    {
        TriangleButton button;
        std::vector<juce::String> entries;
        TransformablePopup popup;
    };

    /** Tab order through the add fields and the text fields, without wrap-around. */
    class HV_FocusTraverser : public juce::ComponentTraverser
    {
    public:
        HV_FocusTraverser (SaveMenu& owner, std::vector<juce::Component*> order);

        juce::Component* getDefaultComponent (juce::Component* parent) override;
        juce::Component* getNextComponent (juce::Component* current) override;
        juce::Component* getPreviousComponent (juce::Component* current) override;
        std::vector<juce::Component*> getAllComponents (juce::Component* parent) override;

        SaveMenu& owner;
        std::vector<juce::Component*> order;
    };

    using WhiteBorder = halvane::ptb::WhiteBorder;

    static inline const juce::Identifier metadataTreeType{"IVT"};
    static inline const juce::String invalidTagMessage{
        "Invalid tag name. Please do not use commas or exclusively whitespace characters"};

    /** Longest texts of the fields. */
    static constexpr int maxNameLength = 50;
    static constexpr int maxAuthorLength = 30;
    static constexpr int maxNotesLength = 200;
    static constexpr int maxShortFieldLength = 15; // macro labels and new tags

    SaveMenu (std::shared_ptr<juce::ValueTree>& guiProperties, PatchManager& patchManager, halvane::gui::AlertManager* alerts);
    ~SaveMenu() override;

    /** Fills fields, lists and `metadataTree` from a library entry; the Init patch leaves it empty.
        A factory patch fills no collection and no author: saved from here it is the user's. */
    virtual void fillFromPatch (const juce::ValueTree& entry);

    /** Rebuilds the four lists from the library and reselects what was selected. */
    void populateTagLists();

    /** Empties the seven text fields (the tree follows). */
    void clearTextBars();

    /** Puts each list back on "NO TAG". */
    void selectFirstTagRows();

    void showInvalidSaveLocationAlert();

    /** Asks for the save folder; a chosen folder becomes `saveDirectory` and the user's last save folder. */
    void chooseDirectory();
    void setSaveDirectory (const juce::String& path) { saveDirectory = path; }

    /** Rebuilds the lists and restores input and selections from a stored copy of `metadataTree`. */
    void restoreState (const juce::ValueTree& stored);

    /** Adds the field's text as a tag of the list, selects it and empties the field; refuses blank
        texts and commas with a warning, and ignores a tag the list holds already. */
    void addNewTag (AddNewComp& field, SaveMenu_List& list);

    /** True for a patch under the factory folder, unless its collection is "User". */
    bool isFactoryPatch (const juce::ValueTree& entry) const;

    /** Fills the suggestions with the distinct non-empty values of `key` of non-factory patches. */
    void collectAutoFillEntries (AutoFillComponent& component, const juce::Identifier& key);

    /** Puts the suggestion chosen in the popup (1-based; 0 or less: none) into the author field. */
    void applyAutoFillChoice (int result);

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void libraryEntryChanged (juce::ValueTree& entry) override;
    void libraryEntriesRemoved (juce::ValueTree& entry) override;
    void libraryUpdated() override;

    /** Called with the new folder after chooseDirectory(); set by the browser. */
    std::function<void (const juce::String&)> onSaveDirectoryChosen;

    halvane::gui::AlertManager* alertManager = nullptr;
    PatchManager& patchManager;
    MDL_Manager* libraryManager = nullptr;
    std::shared_ptr<juce::ValueTree>& guiProperties;
    juce::ValueTree metadataTree{metadataTreeType};

    SaveMenu_List collectionList;
    ListHeader collectionHeader{"Collection"};
    SaveMenu_List categoryList;
    ListHeader categoryHeader{"Category"};
    SaveMenu_List typesList;
    ListHeader typesHeader{"Types"};
    SaveMenu_List timbresList;
    ListHeader timbresHeader{"Timbres"};
    ListHeader metadataHeader{"Metadata"};

    TextBar nameBar, authorBar, notesBar;
    std::array<TextBar, 4> macroBars;
    ListHeader nameHeader{"Name"}, authorHeader{"Author"}, notesHeader{"Notes"};
    std::array<ListHeader, 4> macroHeaders{ListHeader{"Macro 1"}, ListHeader{"Macro 2"}, ListHeader{"Macro 3"},
                                           ListHeader{"Macro 4"}};

    /** When true, fillFromPatch first puts the four lists back on "NO TAG". */
    bool resetTagsOnFill = false;
    AutoFillComponent authorAutoFill;
    /** Collection, Category, Types, Timbres. */
    std::array<AddNewComp, 4> addTagFields;
    juce::String saveDirectory;
    std::unique_ptr<juce::FileChooser> directoryChooser;
    IconButton refreshPatchesButton;
    IconButton directoryMenuButton;
    WhiteBorder whiteBorder;

private:
    void initTextBar (TextBar& bar, const juce::String& placeholder, int maximumLength, std::function<void()> callback);
    void initAddNewComp (AddNewComp& field, SaveMenu_List& list, const juce::String& placeholder);
    void initAutoFillComponent (AutoFillComponent& component, TextBar& bar, const juce::Identifier& key);
    std::array<SaveMenu_List*, 4> getLists() { return {&collectionList, &categoryList, &typesList, &timbresList}; }
    SaveMenu_List* findListOfTree (const juce::ValueTree& tree);
    void writeTagsFromList (SaveMenu_List& list, const juce::String& prefix);
    /** The collection, category, types and timbres of `metadataTree` as the four lists show them. */
    void writeTagsFromLists();
    /** Selects the row of a tag, adding a tag the list does not hold yet. */
    void showTag (SaveMenu_List& list, const juce::String& text, bool exclusive);

    JUCE_DECLARE_NON_COPYABLE (SaveMenu)
};
} // namespace halvane::ptb
