#pragma once

#include "HV_Shared_Lib/browser/GUI_Base.h"
#include "HV_Shared_Lib/browser/LookAndFeel.h"
#include "HV_Shared_Lib/browser/MacroSection.h"
#include "HV_Shared_Lib/browser/PatchBrowserTexts.h"
#include "HV_Shared_Lib/browser/TextBar.h"
#include "HV_Shared_Lib/gui/AlertManager.h"
#include "HV_Shared_Lib/gui/AlertWithThread.h"
#include "HV_Shared_Lib/ptb/CollectionRename.h"
#include "HV_Shared_Lib/ptb/GUIProperties.h"
#include "HV_Shared_Lib/ptb/MDL_Manager.h"
#include "HV_Shared_Lib/ptb/PatchManager.h"
#include "HV_Shared_Lib/utils/MessageThreadAccess.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace halvane::ptb
{
/** The patch browser: library view, save dialog, directory menu, bottom bar and metadata display in
    one overlay, with one alert manager and one look-and-feel. The widgets know nothing of one another;
    the browser connects them through their callbacks and does the work that spans several of them:
    the Init patch, favourite and alpha marks, saving, renaming and the import report.

    Files are only ever replaced by complete new ones (temporary file, then replace); a change whose
    write fails is reported and undone in the views. Message thread, except the collection rename's
    file work, which runs on the progress alert's job thread and leaves the library trees alone. */
template <typename Library, typename BottomBar, typename MetadataDisplay, typename DirectoryMenu, typename SaveMenu>
class PatchBrowser : public GUI_Base, public juce::Component, public PatchManager::Listener
{
public:
    /** Two horizontal lines across the browser, at 20 % and 90 % of its height. */
    class BrowserBorder : public juce::Component
    {
    public:
        BrowserBorder() { setInterceptsMouseClicks (false, false); }

        void paint (juce::Graphics& g) override
        {
            g.setColour (findColour (juce::ListBox::outlineColourId));
            g.fillRect (0.0f, getHeight() * 0.2f - 1.0f, (float)getWidth(), 2.0f);
            g.fillRect (0.0f, getHeight() * 0.9f - 1.0f, (float)getWidth(), 2.0f);
        }
    };

    /** `viewState`: the instance's `GUIProperties`; null takes the patch manager's, or creates the
        default tree and hands it to the patch manager, which keeps it for later editors. */
    explicit PatchBrowser (PatchManager& manager, std::shared_ptr<juce::ValueTree> instanceState = nullptr)
        : props (manager.getGuiProperties()),
          patchManager (manager),
          metadataLibrary (manager.getLibrary()),
          directories (manager.getDirectoryList()),
          viewState (obtainViewState (manager, std::move (instanceState))),
          macroSection (metadataLibrary),
          metadataDisplay (metadataLibrary),
          library (manager, viewState, &alertManager),
          saveMenu (viewState, manager, &alertManager),
          bottomBar (&manager.getAudition()),
          directoryMenu (manager, directories, viewState, metadataLibrary, &alertManager)
    {
        setOpaque (true);
        addAndMakeVisible (metadataDisplay);
        metadataDisplay.setOpaque (true);
        patchManager.addListener (this);

        addAndMakeVisible (library);
        installLibraryCallbacks();

        addAndMakeVisible (bottomBar);
        bottomBar.setOpaque (true);
        applyBottomBarLayout();
        bottomBar.setPerInstanceState (viewState);
        installBottomBarCallbacks();

        addAndMakeVisible (saveMenu);
        saveMenu.setOpaque (true);
        saveMenu.setVisible (getViewFlag (GUIProperties::saveMenuVisible));
        saveMenu.refreshPatchesButton.onClick = [this] { library.refreshFromPatchFiles(); };
        saveMenu.directoryMenuButton.onClick = [this] { showDirectoryMenu(); };
        saveMenu.onSaveDirectoryChosen = [this] (const juce::String& path) { directoryMenu.setSaveLocationText (path); };

        addAndMakeVisible (directoryMenu);
        directoryMenu.setOpaque (true);
        directoryMenu.setVisible (getViewFlag (GUIProperties::addCollectionVisible) && ! getViewFlag (GUIProperties::saveMenuVisible));
        directoryMenu.saveMenu = &saveMenu;
        installDirectoryMenuCallbacks();

        addAndMakeVisible (logo);
        logo.setName ("hvLogo");
        logo.setImagePlacement (juce::RectanglePlacement::centred);
        addAndMakeVisible (border);

        addCurrentPatchEntry();
        setLookAndFeelEverywhere (browserLookAndFeel);
        saveMenu.resetTagsOnFill = true;
    }

    ~PatchBrowser() override
    {
        // A job's finishing step runs here at the latest, while every member it may touch still exists.
        closing = true;
        alertManager.closeAllAlerts();

        patchManager.getAudition().setActive (false);
        patchManager.removeListener (this);
        setLookAndFeel (nullptr);
    }

    //==============================================================================
    /** Loads the factory folder's Init patch and empties the save dialog; warns when it is missing. */
    virtual bool loadInitPatch()
    {
        const auto file = patchManager.getInitPatchFile();

        if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        {
            showClosable ("WARNING", PatchBrowserTexts::initPatchMissing);
            return false;
        }

        saveMenu.clearTextBars();
        saveMenu.selectFirstTagRows();
        saveMenu.metadataTree.removeProperty ("alpha", nullptr);
        saveMenu.metadataTree.setProperty ("favourite", "0", nullptr);
        library.selectAllInTagLists();

        if (metadataLibrary != nullptr)
            metadataLibrary->setSelected (file.getFullPathName(), true);

        return true;
    }

    /** Applies one metadata edit to the patch file, the library and every view that holds it. The
        file is rewritten first; when that fails nothing else changes and false is returned. */
    virtual bool modifyPatchMetadata (juce::ValueTree entry, std::function<void (juce::ValueTree)> change)
    {
        const auto path = entry["path"].toString();

        if (path.isEmpty() || ! juce::File (path).existsAsFile() || metadataLibrary == nullptr)
            return false;

        if (patchManager.isFactoryFile (juce::File (path)))
        {
            showClosable ("WARNING", PatchBrowserTexts::factoryMark (entry["name"].toString()));
            return false;
        }

        const auto xml = metadataLibrary->loadTreeFromFile (juce::File (path));

        if (xml == nullptr)
        {
            showClosable ("ERROR", PatchBrowserTexts::patchFileUnreadable);
            return false;
        }

        auto fileTree = juce::ValueTree::fromXml (*xml);
        change (fileTree.getOrCreateChildWithName ("metadata", nullptr));

        if (! metadataLibrary->saveTreeToFile (fileTree, juce::File (path)))
        {
            showClosable ("ERROR", PatchBrowserTexts::patchFileNotWritten + path);
            return false;
        }

        if (auto libraryEntry = metadataLibrary->getLibrary().getChildWithProperty ("path", path); libraryEntry.isValid())
            change (libraryEntry);

        for (auto* filtered : {&library.collectionFiltered, &library.categoryFiltered, &library.typesFiltered, &library.timbresFiltered})
            if (auto filteredEntry = filtered->getChildWithProperty ("path", path); filteredEntry.isValid())
                change (filteredEntry);

        change (saveMenu.metadataTree);

        if (auto row = library.patchList.findRowByPath (path); row.isValid())
            change (row);

        if (patchManager.getCurrentPatchFile().getFullPathName() == path)
        {
            auto current = patchManager.getCurrentPatch().createCopy();
            change (current.getOrCreateChildWithName ("metadata", nullptr));
            patchManager.setCurrentPatchTree (current);
        }

        metadataLibrary->saveLibrary();
        return true;
    }

    virtual void setPatchFavState (bool favourite, juce::ValueTree entry)
    {
        applyMark (entry, "favourite", [favourite] (juce::ValueTree metadata) { metadata.setProperty ("favourite", favourite, nullptr); });
    }

    void setPatchAlphaState (int value, juce::ValueTree entry)
    {
        applyMark (entry, "alpha",
                   [value] (juce::ValueTree metadata)
                   {
                       if (value >= 0)
                           metadata.setProperty ("alpha", value, nullptr);
                       else
                           metadata.removeProperty ("alpha", nullptr);
                   });
    }

    //==============================================================================
    /** The editor's scale: popups open at the size the scaled browser shows. */
    void setBrowserTransform (const juce::AffineTransform& transform)
    {
        browserTransform = transform;
        library.programChangeList.setBrowserTransform (transform);
        const auto designY = 50.0f * transform.mat10 + 50.0f * transform.mat11 + transform.mat12;
        const auto scaleOf = [] (const GUI_Base& owner)
        { return owner.getBrowserLookAndFeel() != nullptr ? owner.getBrowserLookAndFeel()->scale : 1.0f; };

        library.sortPopup.popupScale = designY * scaleOf (library);
        library.collectionList.getPopup().popupScale = designY * scaleOf (library.collectionList);
        library.patchList.getPopup().popupScale = designY * scaleOf (library.patchList);
        library.patchHeader.searchBar.optionsPopup.popupScale = designY * scaleOf (library.patchHeader.searchBar);
        directoryMenu.directoryList.getPopup().popupScale = designY * scaleOf (directoryMenu.directoryList);
        saveMenu.authorAutoFill.popup.popupScale = designY * scaleOf (saveMenu);
        bottomBar.auditionComponent.noteButton.popup.popupScale = designY * scaleOf (bottomBar);
    }

    /** The browser's font scale: fonts and rows of every page follow it. */
    void setBrowserScale (float newScale)
    {
        auto* lf = getBrowserLookAndFeel();

        if (lf == nullptr)
            return;

        lf->scale = newScale;
        const auto font = lf->getTextFont();
        directoryMenu.refreshLists();
        for (auto* list : {&saveMenu.collectionList, &saveMenu.categoryList, &saveMenu.typesList, &saveMenu.timbresList})
            list->refreshContent();
        applyFontToTextFields (saveMenu, font);
        library.refreshListBoxes();
        library.programChangeList.setRowHeight (lf->getRowHeight());
        library.programChangeList.refreshContent();
        applyFontToTextFields (library.patchHeader, font);
        metadataDisplay.repaintAll();
        setBrowserTransform (browserTransform);
        macroSection.repaint();
        resized();
        repaint();
    }

    //==============================================================================
    bool isSaveMenuVisible() const { return getViewFlag (GUIProperties::saveMenuVisible); }

    void showSaveMenu()
    {
        saveMenu.setVisible (true);
        viewState->setProperty (GUIProperties::saveMenuVisible, true, nullptr);
        bottomBar.showSaveMenuButtons();
        directoryMenu.setVisible (false);

        focusNameFieldWhenSaving();
    }

    /** The save page's first thing to type is the patch's name: its field takes the keyboard as
        the page appears. */
    void focusNameFieldWhenSaving()
    {
        if (isSaveMenuVisible() && saveMenu.nameBar.isShowing())
            saveMenu.nameBar.grabKeyboardFocus();
    }

    void hideSaveMenu()
    {
        saveMenu.setVisible (false);
        viewState->setProperty (GUIProperties::saveMenuVisible, false, nullptr);
        bottomBar.showLibraryButtons();
        directoryMenu.setVisible (false);
        viewState->setProperty (GUIProperties::addCollectionVisible, false, nullptr);
    }

    void showDirectoryMenu()
    {
        directoryMenu.setVisible (true);
        directoryMenu.storeDirectorySnapshot();
        viewState->setProperty (GUIProperties::addCollectionVisible, true, nullptr);
        bottomBar.showMessageLabel();
        directoryMenu.importExportMenu.updateCollectionList();
    }

    //==============================================================================
    /** Overwrites the loaded patch file, after the checks and, unless switched off, a question. A
        factory patch is never overwritten: the refusal says why and the save dialog opens for a
        patch of the user's own. */
    void doQuickSave()
    {
        const auto path = patchManager.getCurrentPatchFile().getFullPathName();

        if (path.isEmpty() || ! juce::File (path).existsAsFile())
        {
            doSaveAs();
            return;
        }

        if (patchManager.isFactoryFile (juce::File (path)))
        {
            showSaveMenu();

            if (onSaveDialogRequest)
                onSaveDialogRequest();

            showClosable ("WARNING", PatchBrowserTexts::factoryQuickSave (patchManager.getCurrentPatchName()));
            return;
        }

        const auto metadata = saveMenu.metadataTree.createCopy();

        if (! passesCollectionCheck (metadata))
            return;

        if (const auto clash = findClash (metadata); clash.isValid() && clash["path"].toString() != path)
        {
            showClosable ("WARNING", PatchBrowserTexts::nameClash (metadata));
            return;
        }

        const auto currentName = patchManager.getCurrentPatchName();
        auto newName = metadata["name"].toString();

        if (currentName != newName)
        {
            showClosable ("WARNING", PatchBrowserTexts::nameMismatch (currentName, newName.isEmpty() ? " " : newName, modifierName));
            return;
        }

        if (isQuickSaveQuestionOn())
        {
            alertManager.showAlertWithButtons (
                "WARNING", PatchBrowserTexts::quickSaveQuestion,
                [this] (halvane::gui::AlertWithButtons*, juce::TextButton* button)
                {
                    if (button != nullptr)
                        handleQuickSaveConfirmation (button->getName());
                },
                {"OK", "OK & Hide", "Cancel"});
            return;
        }

        saveOverLoadedFile();
    }

    void handleQuickSaveConfirmation (const juce::String& button)
    {
        if (button == "OK & Hide")
            props->getOrCreateChildWithName ("QsConfimationState", nullptr).setProperty ("state", false, nullptr);

        if (button == "OK" || button == "OK & Hide")
            saveOverLoadedFile();
    }

    /** Checks the save location and the name, then asks for the file. */
    void doSaveAs()
    {
        if (! isUsableSaveLocation())
        {
            saveMenu.showInvalidSaveLocationAlert();
            return;
        }

        if (isFactoryLocation (saveMenu.saveDirectory) || ! passesNameChecks (saveMenu.metadataTree.createCopy()))
            return;

        const auto name = saveMenu.metadataTree["name"].toString();
        fileChooser = std::make_unique<juce::FileChooser> ("Save Patch", juce::File (saveMenu.saveDirectory).getChildFile (name + ".xml"),
                                                           "*.xml", true);
        const auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                         | juce::FileBrowserComponent::warnAboutOverwriting;

        if (chooserOverride)
        {
            handleSaveAsFileChosen (chooserOverride());
            return;
        }

        fileChooser->launchAsync (flags, [this] (const juce::FileChooser& chooser) { handleSaveAsFileChosen (chooser.getResult()); });
    }

    /** The chooser's answer: the patch is written as "<name>.xml" into the chosen folder, after the
        name and clash checks run again on the chosen name; an existing file is never replaced here. */
    void handleSaveAsFileChosen (const juce::File& result)
    {
        if (result.getFullPathName().isEmpty())
            return;

        const auto folder = result.getParentDirectory().getFullPathName();

        if (isFactoryLocation (folder))
            return;

        if (folder != saveMenu.saveDirectory)
        {
            saveMenu.setSaveDirectory (folder);
            directoryMenu.setSaveLocationText (folder);
            props->getOrCreateChildWithName ("LastDirectorySaved", nullptr).setProperty ("state", folder, nullptr);
        }

        const auto chosenName = result.getFileNameWithoutExtension();

        if (chosenName != saveMenu.metadataTree["name"].toString())
            saveMenu.metadataTree.setProperty ("name", chosenName, nullptr);

        if (chosenName.isEmpty() || ! passesNameChecks (saveMenu.metadataTree.createCopy()))
            return;

        const auto target = juce::File (folder).getChildFile (chosenName + ".xml");

        // An existing file is refused with the clash message as it stands: save-as never replaces one.
        if (target.exists())
        {
            showClosable ("WARNING", PatchBrowserTexts::nameClash (saveMenu.metadataTree));
            return;
        }

        if (! saveStateAsPatch (folder, false))
            return;

        hideSaveMenu();

        if (! DirectoryMenu::containsDirectory (folder, directories))
        {
            alertManager.showAlertWithButtons (
                "WARNING", PatchBrowserTexts::addDirectoryQuestion,
                [this, folder] (halvane::gui::AlertWithButtons*, juce::TextButton* button)
                {
                    if (button == nullptr || button->getName() != "Yes")
                        return;

                    directoryMenu.addExtraDirectory (juce::File (folder));
                    library.refreshFromPatchFiles();
                    hideSaveMenu();
                },
                {"Yes", "No"});
        }
    }

    /** The common save step: writes the patch into the folder, then brings library and views up to
        date, keeping the tag columns' selection. */
    bool saveStateAsPatch (const juce::String& folder, bool quick)
    {
        return saveAndRefresh ([&] { return patchManager.savePatch (saveMenu.metadataTree, folder, quick); });
    }

    //==============================================================================
    /** Renames one patch: the file is moved first and the library follows only when that worked. */
    void renameLibraryPatch (const juce::String& oldPath, const juce::String& newPath)
    {
        if (metadataLibrary == nullptr)
            return;

        const auto savedView = viewState->createCopy();
        auto entry = metadataLibrary->getLibrary().getChildWithProperty ("path", oldPath);

        if (! entry.isValid())
            return;

        if (patchManager.isFactoryFile (juce::File (oldPath)))
        {
            showClosable ("WARNING", PatchBrowserTexts::factoryRename (entry["name"].toString()));
            return;
        }

        const auto newName = juce::File (newPath).getFileNameWithoutExtension();

        if (newName == entry["name"].toString())
            return;

        if (! MDL_Manager::isValidPatchName (newName) || newName.trim().isEmpty())
        {
            showClosable ("WARNING", PatchBrowserTexts::invalidCharacter);
            return;
        }

        auto renamed = entry.createCopy();
        renamed.setProperty ("name", newName, nullptr);
        const auto oldFile = juce::File (oldPath);
        const auto newFile = oldFile.getSiblingFile (newName + ".xml");
        const bool sameFile = newFile.getFullPathName().equalsIgnoreCase (oldFile.getFullPathName());

        if (findClash (renamed).isValid() || (newFile.exists() && ! sameFile))
        {
            showClosable ("WARNING", PatchBrowserTexts::nameClash (renamed));
            return;
        }

        if (! patchManager.renamePatch (renamed, oldFile.getParentDirectory().getFullPathName(), oldPath))
        {
            showClosable ("ERROR", PatchBrowserTexts::renameFailed (oldFile));
            return;
        }

        entry.setProperty ("path", newFile.getFullPathName(), nullptr);
        entry.setProperty ("name", newName, nullptr);
        library.programChangeList.followRenamedPatch (oldPath, newFile.getFullPathName(), newName);
        metadataLibrary->saveLibrary();
        library.reloadLibraryAndSelectAll();
        library.updateListboxesAfterSave (savedView);
        metadataLibrary->setSelected (newFile.getFullPathName(), true);
    }

    /** Renames a collection: refused for blank names, commas and the reserved row texts; a rename
        onto an existing collection asks before the two merge. */
    void renameMetadataValue (const juce::String& newName, const juce::String& oldName)
    {
        if (newName.trim().isEmpty() || newName.containsChar (',') || newName == "ALL" || newName == "NO TAG" || newName == "User")
        {
            showClosable ("WARNING", PatchBrowserTexts::collectionNameRefused);
            return;
        }

        if (newName == oldName)
            return;

        if (metadataLibrary != nullptr && metadataLibrary->holdsFactoryPatches (oldName))
        {
            showClosable ("WARNING", PatchBrowserTexts::factoryCollection (oldName, "it keeps its name."));
            return;
        }

        if (metadataLibrary != nullptr && metadataLibrary->isFactoryCollection (newName))
        {
            showClosable ("WARNING", PatchBrowserTexts::factoryCollectionForSave (newName));
            return;
        }

        newCollectionName = newName;
        oldCollectionName = oldName;

        if (metadataLibrary != nullptr && metadataLibrary->getLibrary().getChildWithProperty ("collection", newName).isValid())
        {
            alertManager.showAlertWithButtons (
                "WARNING", PatchBrowserTexts::collectionMergeQuestion (newName),
                [this] (halvane::gui::AlertWithButtons*, juce::TextButton* button)
                {
                    if (button != nullptr && button->getName() == "Yes")
                        startCollectionRename();
                },
                {"Yes", "No"});
            return;
        }

        startCollectionRename();
    }

    /** Job thread: rewrites the collection's files in place. Library trees are left to renameFinished. */
    void renameInPatchFiles (halvane::gui::AlertWithThread* alert)
    {
        if (alert == nullptr || collectionRename == nullptr)
            return;

        collectionRename->rewriteFiles ([alert] { return alert->shouldExit(); }, [alert] (double done) { alert->setProgress (done); });
    }

    /** Message thread: the library follows the files that were rewritten; files that were not are
        listed in an "ERROR". While the browser closes only the library follows. */
    void renameFinished()
    {
        juce::StringArray notWritten;

        if (collectionRename != nullptr)
            notWritten = collectionRename->applyToLibrary();

        collectionRename.reset();

        if (closing)
            return; // the library holds the result; the views and alerts are going

        library.patchList.selectCurrentPatchRow();
        library.refreshAllLists();
        library.collectionList.selectRow (0);
        saveMenu.populateTagLists();

        const auto renamedRow = library.collectionList.findItemByListData (newCollectionName);
        juce::Array<juce::var> rows;

        if (renamedRow.isValid())
            rows.add (newCollectionName); // stored by text, as the columns store their selections

        savedViewState.setProperty (GUIProperties::colLBState, rows, nullptr);
        library.updateListboxesAfterSave (savedViewState);
        library.patchList.selectCurrentPatchRow();

        if (! notWritten.isEmpty())
            showClosable ("ERROR", PatchBrowserTexts::filesNotWritten + notWritten.joinIntoString ("\n"));
    }

    /** The report of a finished import; closing it rescans the library. */
    void showImportAlert (int imported, int invalid, int duplicate)
    {
        const auto report = PatchBrowserTexts::importReport (imported, invalid, duplicate);
        alertManager.showAlertWithButtons (
            report.first, report.second,
            [this] (halvane::gui::AlertWithButtons*, juce::TextButton*)
            { juce::MessageManager::callAsync ([safe = juce::Component::SafePointer (this)] { if (safe != nullptr) safe->library.refreshFromPatchFiles(); }); },
            {"Close"});
    }

    //==============================================================================
    void showWarning (const juce::String& text) override { showClosable ("WARNING", text); }

    void paint (juce::Graphics& g) override
    {
        g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
        g.fillRect (-1, -1, getWidth() + 2, getHeight() + 2);
    }

    /** Opening the browser looks for patches added, changed or removed since the library was
        built; the lists follow when the background update has found any. */
    void visibilityChanged() override
    {
        if (isVisible())
        {
            patchManager.updateLibraryInBackground();
            focusNameFieldWhenSaving();
        }
    }

    void resized() override
    {
        const int w = getWidth(), h = getHeight();
        const int c = (int)juce::jmin ((float)w, 0.15f * w), d = (int)juce::jmin ((float)(w - c), 0.35f * w);
        const int e = (int)juce::jmin ((float)h, 0.2f * h), f = (int)juce::jmin ((float)(h - e), 0.7f * h);
        macroSection.setBounds (c, 0, d, e);
        metadataDisplay.setBounds (c + d, 0, w - c - d, e);
        library.setBounds (0, e, w, f);
        bottomBar.setBounds (0, e + f, w, h - e - f);
        saveMenu.setBounds (library.getBounds());
        directoryMenu.setBounds (library.getBounds());
        const int t = (int)juce::jmin ((float)w, 0.025f * w);
        logo.setBounds (t, 0, (int)juce::jmin ((float)(w - t), 0.1f * w), (int)juce::jmin ((float)h, 0.1f * h));
        border.setBounds (getLocalBounds());
    }

    void parentHierarchyChanged() override
    {
        followAlertParent();

        // An editor whose browser is already open appearing on screen opens the browser too.
        if (isShowing())
            patchManager.updateLibraryInBackground();
    }

    /** Called when the browser opened its save dialog by itself (a quick save of a factory patch
        that must become a save of a copy): the owner shows the browser. */
    std::function<void()> onSaveDialogRequest;

    /** Stands in for the save-as file chooser when set (tests, automation): returns the chosen file,
        or an empty file for a cancelled chooser. */
    std::function<juce::File()> chooserOverride;

    halvane::gui::AlertManager& getAlertManager() noexcept { return alertManager; }

protected:
    /** The component the browser's alerts stand over: its parent unless a browser inside a small
        section names a larger one, where the alerts have room to be read. */
    virtual juce::Component* getAlertParent() { return getParentComponent(); }

    void followAlertParent()
    {
        if (auto* parent = getAlertParent(); parent != nullptr && parent != alertManager.getParentComponent())
            alertManager.setParentComponent (parent);
    }

    /** Hands one look-and-feel to the browser and every widget in it. */
    void setLookAndFeelEverywhere (LookAndFeel& lf)
    {
        setBrowserLookAndFeel (&lf);
        setLookAndFeel (&lf);
        propagateToChildren (*this);
        macroSection.setBrowserLookAndFeel (&lf);
        macroSection.updateLookAndFeel();
        metadataDisplay.updateLookAndFeel();
    }

    juce::AffineTransform browserTransform;
    std::shared_ptr<juce::ValueTree> props;
    LookAndFeel browserLookAndFeel;
    // Drawn in the toolkit's alert look, as the editor's own alerts: the parent's look-and-feel may not draw alerts.
    halvane::gui::AlertManager alertManager{this, std::make_unique<halvane::gui::GlobalLookAndFeel>()};
    PatchManager& patchManager;
    MDL_Manager* metadataLibrary;
    juce::Array<juce::File>& directories;
    std::shared_ptr<juce::ValueTree> viewState;

public:
    MacroSection macroSection;
    MetadataDisplay metadataDisplay;
    Library library;
    SaveMenu saveMenu;
    BottomBar bottomBar;
    DirectoryMenu directoryMenu;
    juce::ImageComponent logo;

protected:
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::String newCollectionName, oldCollectionName;
    juce::ValueTree savedViewState;
    BrowserBorder border;
    juce::String modifierName{"Ctrl"};

private:
    std::unique_ptr<CollectionRename> collectionRename; // the running collection rename, if any
    bool revertingMark = false;
    bool closing = false;

    static std::shared_ptr<juce::ValueTree> obtainViewState (PatchManager& manager, std::shared_ptr<juce::ValueTree> given)
    {
        if (given != nullptr)
            return given;

        if (auto held = manager.getPerInstanceState())
            return held;

        auto created = std::make_shared<juce::ValueTree> (GUIProperties::createDefaults());
        manager.setPerInstanceState (created);
        return created;
    }

    static void applyFontToTextFields (juce::Component& parent, const juce::Font& font)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* bar = dynamic_cast<TextBar*> (child))
                bar->setWantedFont (font);
            else if (auto* field = dynamic_cast<juce::TextEditor*> (child))
                field->applyFontToAllText (font);

            applyFontToTextFields (*child, font);
        }
    }

    bool getViewFlag (const juce::Identifier& key) const { return (bool)viewState->getProperty (key); }

    bool isQuickSaveQuestionOn() const
    {
        const auto node = props->getChildWithName ("QsConfimationState");
        return ! node.isValid() || (bool)node.getProperty ("state", true);
    }

    void showClosable (const juce::String& title, const juce::String& message)
    {
        alertManager.showAlertWithButtons (title, message, {}, {"Close"});
    }

    juce::ValueTree findClash (const juce::ValueTree& metadata) const
    {
        return metadataLibrary != nullptr ? metadataLibrary->findPatchByNameAndCollection (metadata) : juce::ValueTree();
    }

    /** The save location exists; the user patch folder, the default location, is made on the first save. */
    bool isUsableSaveLocation() const
    {
        return saveMenu.saveDirectory.isNotEmpty() && juce::File::isAbsolutePath (saveMenu.saveDirectory)
            && patchManager.prepareFolderForWriting (juce::File (saveMenu.saveDirectory));
    }

    /** True, after a "WARNING" saying so, when the folder lies in the factory data. */
    bool isFactoryLocation (const juce::String& folder)
    {
        if (! juce::File::isAbsolutePath (folder) || ! patchManager.isFactoryFile (juce::File (folder)))
            return false;

        showClosable ("WARNING", PatchBrowserTexts::factorySaveLocation (folder));
        return true;
    }

    /** The name and clash checks of save-as; shows the refusal and returns false. */
    bool passesNameChecks (const juce::ValueTree& metadata)
    {
        const auto name = metadata["name"].toString();

        if (! MDL_Manager::isValidPatchName (name))
        {
            showClosable ("WARNING", PatchBrowserTexts::invalidCharacter);
            return false;
        }

        // A factory patch's name is refused whatever the collection: it cannot be overwritten, and
        // a second patch of the same name would only be mistaken for it.
        if (metadataLibrary != nullptr && metadataLibrary->findFactoryPatchNamed (name).isValid())
        {
            showClosable ("WARNING", PatchBrowserTexts::factoryName (name));
            return false;
        }

        if (! passesCollectionCheck (metadata))
            return false;

        if (const auto clash = findClash (metadata); clash.isValid())
        {
            if (clash["path"].toString() != patchManager.getCurrentPatchFile().getFullPathName())
                showClosable ("WARNING", PatchBrowserTexts::nameClash (metadata));
            else
                showClosable ("WARNING", PatchBrowserTexts::alreadyExists (modifierName));

            return false;
        }

        return true;
    }

    /** False, after a "WARNING" saying why, when the metadata files the patch in a collection of
        factory patches: the user's patches never go there. */
    bool passesCollectionCheck (const juce::ValueTree& metadata)
    {
        const auto collection = metadata["collection"].toString();

        if (metadataLibrary == nullptr || ! metadataLibrary->isFactoryCollection (collection))
            return true;

        showClosable ("WARNING", PatchBrowserTexts::factoryCollectionForSave (collection));
        return false;
    }

    /** Quick save: the loaded file itself is replaced, whatever its name. */
    void saveOverLoadedFile()
    {
        const auto file = patchManager.getCurrentPatchFile();

        if (! file.existsAsFile())
            return;

        saveAndRefresh ([&] { return patchManager.savePatchToFile (saveMenu.metadataTree, file, true); });
    }

    bool saveAndRefresh (const std::function<bool()>& write)
    {
        const auto before = viewState->createCopy();

        if (! write())
        {
            showClosable ("ERROR", PatchBrowserTexts::saveFailedBecause (patchManager.getLastSaveProblem()));
            return false;
        }

        if (metadataLibrary != nullptr)
            metadataLibrary->saveLibrary();

        library.patchList.selectCurrentPatchRow();
        library.refreshAllLists();
        library.collectionList.selectRow (0);
        library.updateListboxesAfterSave (before);
        return true;
    }

    /** A favourite or alpha change from a row: written through modifyPatchMetadata, and the row set
        back when the file could not be written. */
    void applyMark (juce::ValueTree entry, const juce::Identifier& key, std::function<void (juce::ValueTree)> change)
    {
        if (revertingMark)
            return;

        const auto path = entry["path"].toString();
        juce::var previous;
        bool hadPrevious = false;

        if (metadataLibrary != nullptr)
            if (auto libraryEntry = metadataLibrary->getLibrary().getChildWithProperty ("path", path); libraryEntry.isValid())
            {
                hadPrevious = libraryEntry.hasProperty (key);
                previous = libraryEntry[key];
            }

        if (modifyPatchMetadata (entry, std::move (change)))
            return;

        const juce::ScopedValueSetter<bool> guard (revertingMark, true);

        for (auto row : {entry, library.patchList.findRowByPath (path)})
        {
            if (! row.isValid())
                continue;

            if (hadPrevious)
                row.setProperty (key, previous, nullptr);
            else
                row.removeProperty (key, nullptr);
        }

        library.patchList.repaint();
    }

    void applyBottomBarLayout()
    {
        if (getViewFlag (GUIProperties::addCollectionVisible) && ! getViewFlag (GUIProperties::saveMenuVisible))
            bottomBar.showMessageLabel();
        else if (getViewFlag (GUIProperties::saveMenuVisible))
            bottomBar.showSaveMenuButtons();
        else
            bottomBar.showLibraryButtons();
    }

    void installLibraryCallbacks()
    {
        library.refreshButton.onClick = [this] { library.refreshFromPatchFiles(); };
        library.patchList.onDoubleClick = [this]
        {
            juce::MessageManager::callAsync ([safe = juce::Component::SafePointer (this)]
                                             { if (safe != nullptr) safe->bottomBar.closeButton.triggerClick(); });
        };
        library.onFavouriteChanged = [this] (bool favourite, juce::ValueTree& entry) { setPatchFavState (favourite, entry); };
        library.onAlphaChanged = [this] (int value, juce::ValueTree& entry) { setPatchAlphaState (value, entry); };
        library.collectionList.onRenameCollection = [this] (juce::String newName, juce::String oldName)
        { renameMetadataValue (newName, oldName); };
        library.patchList.onRenamePatch = [this] (juce::String newPath, juce::String oldPath) { renameLibraryPatch (oldPath, newPath); };
        library.onLibraryRebuilt = [this]
        {
            saveMenu.populateTagLists();
            directoryMenu.importExportMenu.updateCollectionList();
        };
        library.getSaveDirectory = [this] { return saveMenu.saveDirectory; };
    }

    void installBottomBarCallbacks()
    {
        bottomBar.prevButton.onClick = [this] { library.selectPreviousPatch(); };
        bottomBar.nextButton.onClick = [this] { library.selectNextPatch(); };
        bottomBar.randomButton.onClick = [this] { library.selectRandomPatch(); };
        bottomBar.saveButton.onClick = [this]
        {
            if (bottomBar.saveButton.isQuickSave)
                doQuickSave();
            else
                doSaveAs();
        };
        bottomBar.clearBoxesButton.onClick = [this] { saveMenu.clearTextBars(); };
        bottomBar.closeButton.onClick = [this] { setVisible (false); };
        bottomBar.progChangeButton.onClick = [this]
        {
            const auto show = ! library.showProgramChange;
            library.setShowProgramChange (show);
            viewState->setProperty (GUIProperties::showProgChange, show, nullptr);
        };
    }

    void installDirectoryMenuCallbacks()
    {
        library.collectionMenuButton.onClick = [this] { showDirectoryMenu(); };
        directoryMenu.onDirectoriesChanged = [this] { library.refreshFromPatchFiles(); };
        directoryMenu.showBottomBarButtons = [this] (bool saveMenuShown)
        {
            if (saveMenuShown)
                bottomBar.showSaveMenuButtons();
            else
                bottomBar.showLibraryButtons();
        };
        directoryMenu.importExportMenu.onImportFinished = [this] (int imported, int invalid, int duplicates)
        { showImportAlert (imported, invalid, duplicates); };
        library.collectionList.onExportCollection = [this] (juce::String collection)
        { directoryMenu.importExportMenu.exportCollectionNamed (collection); };
    }

    void startCollectionRename()
    {
        savedViewState = viewState->createCopy();
        collectionRename.reset();

        if (metadataLibrary != nullptr)
            collectionRename = std::make_unique<CollectionRename> (*metadataLibrary, oldCollectionName, newCollectionName);

        alertManager.showAlertWithThread (
            "RENAMING...", [this] (halvane::gui::AlertWithThread* alert) { renameInPatchFiles (alert); }, [this] { renameFinished(); });
    }

    /** The loaded patch shown as selected in the views that follow the library, without loading it again. */
    void addCurrentPatchEntry()
    {
        const auto path = patchManager.getCurrentPatchFile().getFullPathName();

        if (MDL_Manager::isInvalidPatch (patchManager.getCurrentPatch(), path))
            return;

        auto entry = MDL_Manager::createLibraryEntry (patchManager.getCurrentPatch(), path);
        entry.setProperty ("selected", true, nullptr);
        library.patchList.libraryEntryChanged (entry);
        library.collectionList.libraryEntryChanged (entry);
        saveMenu.libraryEntryChanged (entry);
        macroSection.libraryEntryChanged (entry);
        metadataDisplay.libraryEntryChanged (entry);
    }

    JUCE_DECLARE_NON_COPYABLE (PatchBrowser)
};
} // namespace halvane::ptb
