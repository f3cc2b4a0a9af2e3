/*
 * Edits the list of library folders in place and leaves the rescan to the owner. Folders come from
 * an asynchronous chooser, pass the check against folders already listed, and then go into the
 * shared array, after which the list view is refreshed. Rows 0 and 1 are fixed slots for the
 * factory and user folders; later rows are extras. storeDirectorySnapshot must run when the page
 * opens, because the close button compares the array with that copy to decide whether to call
 * onDirectoriesChanged.
 */
#include "DirectoryMenu.h"

#include "HV_Shared_Lib/browser/BrowserDesktop.h"
#include "HV_Shared_Lib/browser/LookAndFeel.h"
#include "HV_Shared_Lib/browser/SaveMenu.h"
#include "HV_Shared_Lib/gui/AlertManager.h"
#include "HV_Shared_Lib/ptb/GUIProperties.h"
#include "HV_Shared_Lib/ptb/PTB_Props.h"
#include "HV_Shared_Lib/ptb/PatchManager.h"

namespace halvane::ptb
{
namespace
{
const char* const folderIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 50 37"><path fill="#000000" d="M3 4h16l4 5h24v24H3z"/></svg>)";

const char* const addIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 50 50"><path fill="#000000" fill-rule="evenodd" d="M25 2a23 23 0 1 1 0 46 23 23 0 0 1 0-46zm0 5a18 18 0 1 0 0 36 18 18 0 0 0 0-36zm-3 6h6v9h9v6h-9v9h-6v-9h-9v-6h9z"/></svg>)";

const char* const removeIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 50 50"><path fill="#000000" fill-rule="evenodd" d="M25 2a23 23 0 1 1 0 46 23 23 0 0 1 0-46zm0 5a18 18 0 1 0 0 36 18 18 0 0 0 0-36zm-12 15h24v6H13z"/></svg>)";

// These positions carry meaning: importing, resetting and filling a blank slot find the two
// folders by index. An operation that shifted rows 0 or 1 would make an extra folder pass for one
// of them.
constexpr int factoryRow = 0;
constexpr int userRow = 1;
} // namespace

DirectoryMenu::DirectoryMenu (PatchManager& patches, juce::Array<juce::File>& folders,
                              std::shared_ptr<juce::ValueTree>& browserViewState, MDL_Manager* library,
                              halvane::gui::AlertManager* alerts)
    : patchManager (patches), viewState (browserViewState), directories (folders), alertManager (alerts),
      libraryManager (library), directoryList (folders, alerts, patches),
      changeSavingButton (folderIcon, std::strlen (folderIcon), "Change Saving Directory"),
      addButton (addIcon, std::strlen (addIcon), "Add Extra Directory"),
      removeButton (removeIcon, std::strlen (removeIcon), "Remove Extra Directory"), importExportMenu (library, alerts)
{
    // Later children lie in front of earlier ones. The white border comes last because its bounds
    // cover the header, list and footer, and it has to be drawn over them.
    const std::initializer_list<juce::Component*> children{
        &header,      &footer,     &directoryList,      &closeButton,       &addButton,        &removeButton,
        &resetButton, &editButton, &changeSavingButton, &saveLocationLabel, &importExportMenu, &whiteBorder};

    for (auto* child : children)
        addAndMakeVisible (child);

    directoryList.onSelectionChanged = [this] { updateButtonStates(); };
    importExportMenu.onImportStarting = [this]
    {
        // A list with fewer than two entries has no user folder to prepare, so the import goes on
        // without this step.
        if (juce::isPositiveAndBelow (userRow, directories.size()))
            patchManager.prepareFolderForWriting (directories.getReference (userRow));
    };
    addButton.onClick = [this] { chooseExtraDirectory(); };
    editButton.onClick = [this] { chooseReplacementDirectory(); };
    removeButton.onClick = [this] { removeSelectedDirectory(); };
    resetButton.onClick = [this] { confirmResetDirectories(); };
    changeSavingButton.onClick = [this]
    {
        // The pointer is set after construction, so it is read at each click instead of being
        // captured here.
        if (saveMenu != nullptr)
            saveMenu->chooseDirectory();
    };
    // The browser may replace this; by default a changed list asks the owner to rescan.
    closeButton.onClick = [this]
    {
        // The page is hidden and the bottom bar restored before the owner is asked to rescan.
        // Edits that end up equal to the snapshot, such as adding a folder and removing it again,
        // cause no rescan.
        closeMenu();

        if (!directoriesUnchanged() && onDirectoriesChanged)
            onDirectoriesChanged();
    };

    juce::String saveFolder;

    // A missing child gives an invalid tree whose properties are void, so the path simply stays
    // empty.
    if (auto& props = patchManager.getGuiProperties(); props != nullptr)
        saveFolder = props->getChildWithName (PTB_Props::lastDirectorySaved)[PTB_Props::state].toString();

    setSaveLocationText (saveFolder);
    updateButtonStates();
}

DirectoryMenu::~DirectoryMenu() = default;

void DirectoryMenu::closeMenu()
{
    setVisible (false);

    // Without a view state the page is only hidden; the bottom bar callback needs the state to
    // choose its layout.
    if (viewState == nullptr)
        return;

    viewState->setProperty (GUIProperties::addCollectionVisible, false, nullptr);

    if (showBottomBarButtons)
        showBottomBarButtons ((bool)viewState->getProperty (GUIProperties::saveMenuVisible));
}

void DirectoryMenu::storeDirectorySnapshot()
{
    // directories refers to the array being edited, so the comparison needs a real copy of it.
    directorySnapshot = directories;
}

bool DirectoryMenu::directoriesUnchanged() const
{
    return directories == directorySnapshot;
}

void DirectoryMenu::refreshLists()
{
    directoryList.refreshContent();
    importExportMenu.collectionList.refreshContent();
}

void DirectoryMenu::setSaveLocationText (const juce::String& path)
{
    saveLocationLabel.setText ("Save Location: " + path, juce::dontSendNotification);
}

bool DirectoryMenu::containsDirectory (const juce::String& path, const juce::Array<juce::File>& list)
{
    // juce::File expects an absolute path. This also turns away an empty path before a File is
    // built from it.
    if (!juce::File::isAbsolutePath (path))
        return false;

    const juce::File folder (path);

    // Blank slots are skipped. With "/a/Patches" listed, "/a/Patches/Bass" counts as contained,
    // but its parent "/a" does not, so a folder above a listed one can still be added.
    for (const auto& entry : list)
        if (entry != juce::File() && (folder == entry || folder.isAChildOf (entry)))
            return true;

    return false;
}

void DirectoryMenu::showAlreadyListedWarning()
{
    if (alertManager != nullptr)
        alertManager->showAlertWithButtons ("WARNING", alreadyListedMessage, {}, {"Close"});
}

void DirectoryMenu::addExtraDirectory (const juce::File& folder)
{
    // This has to come before the next check, which is also true for an equal folder and would
    // show the warning for a plain duplicate.
    if (directories.contains (folder))
        return;

    if (containsDirectory (folder.getFullPathName(), directories))
    {
        showAlreadyListedWarning();
        return;
    }

    lastChosenDirectory = folder;
    directories.add (folder);
    directoryList.refreshContent();
}

void DirectoryMenu::replaceSelectedDirectory (const juce::String& path)
{
    if (containsDirectory (path, directories))
    {
        showAlreadyListedWarning();
        return;
    }

    const juce::File folder (path);
    lastChosenDirectory = folder;
    // Without a selection the row is -1, which fails the range check, and the folder is appended
    // instead.
    const auto row = directoryList.getSelectedRow (0);

    if (juce::isPositiveAndBelow (row, directories.size()))
        directories.set (row, folder);
    else
        directories.add (folder);

    directoryList.refreshContent();
}

void DirectoryMenu::chooseFolder (const juce::String& title, std::function<void (const juce::File&)> onChosen)
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    // The chooser answers later, when the page may be gone. The callbacks passed in capture a
    // plain this, so they may run only after the check of safeThis below.
    juce::Component::SafePointer<DirectoryMenu> safeThis (this);

    BrowserDesktop::choose (folderChooser, title, desktop.isDirectory() ? desktop : juce::File(), {},
                            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories |
                                juce::FileBrowserComponent::warnAboutOverwriting,
                            [safeThis, onChosen = std::move (onChosen)] (juce::Array<juce::File> results)
                            {
                                // An empty result means the chooser was cancelled. A file system
                                // root such as "/" has no file name and is ignored too.
                                if (safeThis != nullptr && !results.isEmpty() && results.getFirst().getFileName().isNotEmpty())
                                    onChosen (results.getFirst());
                            });
}

void DirectoryMenu::chooseExtraDirectory()
{
    chooseFolder ("Select a directory to add to the browser",
                  [this] (const juce::File& folder) { addChosenDirectory ({folder}); });
}

void DirectoryMenu::addChosenDirectory (const juce::Array<juce::File>& results)
{
    // Repeats the chooser's check because this method is public and can be called with a result
    // list directly.
    if (results.isEmpty() || results.getFirst().getFileName().isEmpty())
        return;

    const auto folder = results.getFirst();
    const auto row = directoryList.getSelectedRow (0);

    // A blank or vanished factory or user slot is filled rather than a new row appended.
    if ((row == factoryRow || row == userRow) && directoryList.isRowMissing (row))
        replaceSelectedDirectory (folder.getFullPathName());
    else
        addExtraDirectory (folder);
}

void DirectoryMenu::chooseReplacementDirectory()
{
    // Editing needs a selected row, since replaceSelectedDirectory would otherwise append. That
    // method reads the selection again once the folder has been chosen.
    if (directoryList.getNumSelectedRows() == 0)
        return;

    chooseFolder ("Select a new directory to replace the selected row",
                  [this] (const juce::File& folder) { replaceSelectedDirectory (folder.getFullPathName()); });
}

void DirectoryMenu::removeSelectedDirectory()
{
    // With the rows factory, user, X, Y, removing row 2 leaves factory, user, Y, while removing
    // row 0 leaves blank, user, X, Y.
    const auto row = directoryList.getSelectedRow (0);

    if (!juce::isPositiveAndBelow (row, directories.size()))
        return;

    // The factory and user rows keep their places and become blank.
    if (row == factoryRow || row == userRow)
        directories.set (row, juce::File());
    else
        directories.remove (row);

    directoryList.refreshContent();
}

void DirectoryMenu::confirmResetDirectories()
{
    if (alertManager == nullptr)
        return;

    // The page can be destroyed while the question is open, so the answer goes through a safe
    // pointer. Only "Yes" resets; "No" and a null button change nothing.
    juce::Component::SafePointer<DirectoryMenu> safeThis (this);
    alertManager->showAlertWithButtons ("WARNING", resetQuestion,
                                        [safeThis] (halvane::gui::AlertWithButtons*, juce::TextButton* button)
                                        {
                                            if (safeThis != nullptr && button != nullptr && button->getButtonText() == "Yes")
                                                safeThis->resetDirectories();
                                        },
                                        {"Yes", "No"});
}

void DirectoryMenu::resetDirectories()
{
    // Both fixed slots must exist before they are set. Extra folders from row 2 on are kept.
    while (directories.size() < 2)
        directories.add (juce::File());

    directories.set (factoryRow, patchManager.getFolders().factory);
    directories.set (userRow, patchManager.getFolders().user);
    directoryList.refreshContent();
}

// Runs on each selection change and once at the end of the constructor, so both buttons start out
// matching the selection.
void DirectoryMenu::updateButtonStates()
{
    const auto hasSelection = directoryList.getNumSelectedRows() > 0;
    removeButton.setEnabled (hasSelection);
    editButton.setEnabled (hasSelection);
}

void DirectoryMenu::paint (juce::Graphics& g)
{
    g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (getLocalBounds().expanded (1));
}

void DirectoryMenu::resized()
{
    // The left 70% holds the list with its header and footer, the right 30% the import and export
    // page. For 1000 x 600: L = 700, H = F = 60, the list is 480 high from y = 60, and the import
    // page is 300 wide from x = 700.
    const auto w = getWidth(), h = getHeight();
    const auto round = [] (double x) { return juce::roundToInt (x); };

    const auto L = juce::jmin (w, round (0.7 * w));
    whiteBorder.setBounds (0, 0, L, h);

    const auto H = juce::jmin (h, round (0.1 * h));
    header.setBounds (0, 0, L, H);

    const auto y = round (0.025 * h), bw = round (0.05 * w), bh = round (0.05 * h);
    closeButton.setBounds (round (0.01 * w), y, bw, bh);
    addButton.setBounds (round (0.15 * w), y, bw, bh);
    removeButton.setBounds (round (0.2 * w), y, bw, bh);
    resetButton.setBounds (round (0.45 * w), y, bw, bh);
    editButton.setBounds (round (0.525 * w), y, bw, bh);

    // Capped by what the header leaves, so the list's height h - H - F does not go below zero.
    const auto F = juce::jmin (h - H, round (0.1 * h));
    directoryList.setBounds (0, H, L, h - H - F);
    footer.setBounds (0, h - F, L, F);

    // For 1000 x 600, g = 10, m = 18 and b = 50: the folder button is 50 x 24 at (10, 558), and
    // the save location fills the other 640 pixels from x = 60.
    const auto g = juce::jmin (L, round (0.01 * w)), m = round (0.03 * h), b = juce::jmin (L - g, round (0.05 * w));
    changeSavingButton.setBounds (g, h - F + m, juce::jmax (b, 0), juce::jmax (F - 2 * m, 0));
    saveLocationLabel.setBounds (g + b, h - F, L - g - b, F);

    const auto T = juce::jmin (w, round (0.3 * w));
    importExportMenu.setBounds (w - T, 0, T, h);
}
} // namespace halvane::ptb
