#pragma once

#include "HV_Shared_Lib/browser/DirectoryMenu_List.h"
#include "HV_Shared_Lib/browser/IconButton.h"
#include "HV_Shared_Lib/browser/ImportExportMenu.h"
#include "HV_Shared_Lib/browser/ListHeader.h"
#include "HV_Shared_Lib/browser/WhiteBorder.h"

#include <functional>
#include <memory>

namespace halvane::ptb
{
class MDL_Manager;
class PatchManager;
class SaveMenu;

/** The directory page: which folders the patch library is built from (factory, user and extra
    folders), where the save dialog stores new patches, and on its right the collection import and
    export page. It edits the patch manager's directory list in place; closing it with a changed list
    asks the owner to rescan. Message thread. */
class DirectoryMenu : public GUI_Base, public juce::Component
{
public:
    using WhiteBorder = halvane::ptb::WhiteBorder;

    static inline const juce::String alreadyListedMessage{
        "This directory already exists in the list or as a subfolder in a existing directory\n"
        "Cannot add it to the Directory list again."};
    static inline const juce::String resetQuestion{
        "This will reset the Factory and User Directory back to their default locations.\nDo you want to continue?"};

    DirectoryMenu (PatchManager& patchManager, juce::Array<juce::File>& directories, std::shared_ptr<juce::ValueTree>& viewState,
                   MDL_Manager* libraryManager, halvane::gui::AlertManager* alerts);
    ~DirectoryMenu() override;

    /** Hides the page, records that in the view state and restores the bottom bar's buttons. */
    void closeMenu();

    void storeDirectorySnapshot();
    /** True when the list equals the snapshot taken on opening (same entries, same order). */
    bool directoriesUnchanged() const;

    void refreshLists();
    void setSaveLocationText (const juce::String& path);

    /** Appends an extra folder; a listed folder is ignored, one inside a listed folder refused. */
    void addExtraDirectory (const juce::File& folder);

    /** True when the path is a listed folder or lies inside one. Paths compare as the file system
        does (juce::File: case-sensitive on Linux). */
    static bool containsDirectory (const juce::String& path, const juce::Array<juce::File>& list);

    void chooseExtraDirectory();
    void addChosenDirectory (const juce::Array<juce::File>& results);
    void chooseReplacementDirectory();
    void replaceSelectedDirectory (const juce::String& path);
    void removeSelectedDirectory();
    void confirmResetDirectories();
    void resetDirectories();
    void updateButtonStates();

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Called by the close button after closeMenu() when the list differs from the snapshot: the
        owner rescans the library. */
    std::function<void()> onDirectoriesChanged;

    /** Called by closeMenu() with the view state's `saveMenuVisible`: the owner shows the bottom
        bar's save-dialog buttons (true) or its library buttons (false). */
    std::function<void (bool saveMenuVisible)> showBottomBarButtons;

    PatchManager& patchManager;
    std::shared_ptr<juce::ValueTree>& viewState;
    juce::Array<juce::File>& directories;
    juce::Array<juce::File> directorySnapshot;
    halvane::gui::AlertManager* alertManager = nullptr;
    MDL_Manager* libraryManager = nullptr;
    DirectoryMenu_List directoryList;
    juce::Label saveLocationLabel;
    IconButton changeSavingButton;
    juce::TextButton closeButton{"CLOSE"};
    IconButton addButton;
    IconButton removeButton;
    juce::TextButton resetButton{"RESET"};
    juce::TextButton editButton{"EDIT"};
    ListHeader header{"DIRECTORIES TO USE"};
    ListHeader footer{{}};
    std::unique_ptr<juce::FileChooser> folderChooser;
    juce::File lastChosenDirectory;
    WhiteBorder whiteBorder;
    ImportExportMenu importExportMenu;
    /** The browser's save dialog, whose folder the change-saving button changes; set by the browser. */
    SaveMenu* saveMenu = nullptr;

private:
    void showAlreadyListedWarning();
    void chooseFolder (const juce::String& title, std::function<void (const juce::File&)> onChosen);

    JUCE_DECLARE_NON_COPYABLE (DirectoryMenu)
};
} // namespace halvane::ptb
