#pragma once

// The shared ground of the browser tests: a private home with a small patch library, a patch manager
// over it, an alert manager on a parent component, and helpers that pump the message loop, find and
// click alerts, run popup items and stand in for the desktop (file choosers, "show file").

#include "../gui/GuiTestSupport.h"
#include "../ptb/PatchFixtures.h"
#include "ScopedReadOnlyFolder.h"
#include "TestHome.h"

#include "HV_Shared_Lib/browser/BottomBar.h"
#include "HV_Shared_Lib/browser/BrowserDesktop.h"
#include "HV_Shared_Lib/browser/DirectoryMenu.h"
#include "HV_Shared_Lib/browser/MetadataDisplay.h"
#include "HV_Shared_Lib/browser/PatchBrowser.h"
#include "HV_Shared_Lib/browser/SaveMenu.h"
#include "HV_Shared_Lib/browser/LookAndFeel.h"
#include "HV_Shared_Lib/browser/PatchLibrary.h"
#include "HV_Shared_Lib/browser/PatchLibrary_PatchList.h"
#include "HV_Shared_Lib/browser/TransformablePopup.h"
#include "HV_Shared_Lib/gui/AlertManager.h"
#include "HV_Shared_Lib/gui/AlertWithTextbox.h"
#include "HV_Shared_Lib/ptb/GUIProperties.h"
#include "HV_Shared_Lib/ptb/PatchManager.h"
#include "HV_Shared_Lib/utils/CompressedValueTree.h"
#include "parameters/InternalProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <utility>
#include <csignal>
#include <sys/resource.h>

namespace osmira::testing
{
/** One patch of the test library. */
struct TestPatch
{
    juce::String name;
    juce::String collection;
    juce::String category;
    juce::String types;
    juce::String timbres;
    bool favourite = false;
    int alpha = 0;         // 0: not an alpha patch
    bool user = false;     // in the user folder, else in the factory folder
    juce::String author{}; // empty: the patch fixtures' author
    juce::String notes{};
};

/** Names, collections and tags chosen for the sort and filter cases: mixed case and numbers
    ("bass 2" before "Bass 10"), favourites, alpha marks, and data named like the "ALL" row. */
inline std::vector<TestPatch> defaultTestPatches()
{
    return {
        {"Pads Warm", "Factory", "Pads", "Pad,", "Warm,Bright,", true, 0, false},
        {"bass 2", "Factory", "Bass", "Bass,Mono,", "Dark,", false, 0, false},
        {"Bass 10", "Factory", "Bass", "Bass,", "Dark,Warm,", true, 1, false},
        {"Lead", "User", "Lead", "Lead,Mono,", "Bright,", false, 0, true},
        {"ALL", "User", "ALL", "ALL,", "Warm,", false, 0, true},
        {"Keys", "Keys & Co", "Keys", "Poly,", "Bright,", false, 2, true},
    };
}

/** A library whose trash can be made to fail, and which counts the selections asked of it. */
class TestLibrary : public halvane::ptb::MDL_Manager
{
public:
    TestLibrary (juce::File file, juce::UndoManager& undo, juce::File trashFolder)
        : MDL_Manager (file, undo, getInstrumentIdentity()), trash (trashFolder)
    {
    }

    void setSelected (juce::String path, bool notify) override
    {
        selections.add (path);
        MDL_Manager::setSelected (path, notify);
    }

    void rescanFromPatchFiles (halvane::BackgroundJob* job, juce::Array<juce::File>& files, std::function<bool (juce::File)>& skip) override
    {
        ++rescans;
        MDL_Manager::rescanFromPatchFiles (job, files, skip);
    }

    bool trashWorks = true;
    juce::StringArray selections;
    std::atomic<int> rescans{0};

protected:
    juce::Result moveFileToTrash (const juce::File& file) override
    {
        if (trashWorks && trash.createDirectory() && file.moveFileTo (trash.getChildFile (file.getFileName())))
            return juce::Result::ok();

        return juce::Result::fail ("The trash is out of order.");
    }

private:
    juce::File trash;
};

/** Stands in for the desktop: records revealed files and answers file choosers. */
class ScopedDesktopFakes
{
public:
    ScopedDesktopFakes()
    {
        halvane::ptb::BrowserDesktop::revealHook = [this] (const juce::File& file)
        {
            revealed.add (file);
            return true;
        };
    }

    ~ScopedDesktopFakes()
    {
        halvane::ptb::BrowserDesktop::revealHook = nullptr;
        halvane::ptb::BrowserDesktop::injectedChoice.reset();
    }

    /** The next choosers report these files (none: cancelled). */
    void injectChooserResult (juce::Array<juce::File> files) { halvane::ptb::BrowserDesktop::injectedChoice = std::move (files); }

    juce::Array<juce::File> revealed;

    /** Leaves showing files to the real desktop path (LinkOpener and its launcher) while alive. */
    struct ScopedRealReveal
    {
        ScopedRealReveal() : hook (std::exchange (halvane::ptb::BrowserDesktop::revealHook, nullptr)) {}
        ~ScopedRealReveal() { halvane::ptb::BrowserDesktop::revealHook = hook; }
        std::function<bool (const juce::File&)> hook;
    };
};

/** Makes every write of file content by this process fail while alive, as a full disk does, for
    root too: a file-size limit of zero bytes. Files can still be created empty, renamed and deleted,
    so what fails is exactly the writing of their content. */
class ScopedFailingWrites
{
public:
    ScopedFailingWrites()
    {
        // Past the limit the kernel also sends SIGXFSZ, which would end the test process.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        auto limit = previous;
        limit.rlim_cur = 0;
        active = setrlimit (RLIMIT_FSIZE, &limit) == 0;
    }

    ~ScopedFailingWrites()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    bool isActive() const { return active; }

private:
    rlimit previous{};
    void (*previousHandler) (int) = nullptr;
    bool active = false;
};

inline void pump (int milliseconds = 20)
{
    osmira::test::pumpMessagesFor (milliseconds);
}

template <typename Condition> bool pumpUntil (Condition condition, int timeoutMs = 30000)
{
    return osmira::test::pumpMessagesUntil (condition, timeoutMs);
}

/** The newest standing alert, or null. */
inline halvane::gui::AlertComponentBase* findTopAlert (halvane::gui::AlertManager& alerts)
{
    return alerts.getNumAlerts() > 0 ? alerts.getAlert (alerts.getNumAlerts() - 1) : nullptr;
}

/** Clicks the top alert's button with this text; false when there is no such button. */
inline bool clickAlertButton (halvane::gui::AlertManager& alerts, const juce::String& text)
{
    if (auto* alert = dynamic_cast<halvane::gui::AlertWithButtons*> (findTopAlert (alerts)))
        for (int i = 0; i < alert->getNumButtons(); ++i)
            if (auto* button = alert->getButton (i); button->getButtonText() == text)
            {
                button->triggerClick();
                pump();
                return true;
            }

    return false;
}

/** Types into the top alert's text box. */
inline bool typeIntoAlert (halvane::gui::AlertManager& alerts, const juce::String& text)
{
    if (auto* alert = dynamic_cast<halvane::gui::AlertWithTextbox*> (findTopAlert (alerts)))
    {
        alert->textEditor->setText (text);
        return true;
    }

    return false;
}

/** The texts of a popup's items, in menu order. */
inline juce::StringArray getPopupItemTexts (halvane::ptb::TransformablePopup& popup)
{
    juce::StringArray texts;

    for (juce::PopupMenu::MenuItemIterator it (popup.menu, true); it.next();)
        texts.add (it.getItem().text);

    return texts;
}

/** Runs the action of the popup item with this text, as a click on it would; false when none. */
inline bool runPopupItem (halvane::ptb::TransformablePopup& popup, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (popup.menu, true); it.next();)
        if (it.getItem().text == text && it.getItem().action)
        {
            it.getItem().action();
            return true;
        }

    return false;
}

/** Writes a collection file (`HALVANE_COLLECTION` with its name and instrument, one child per patch). */
inline juce::File writeCollectionFile (const juce::File& file, const juce::String& name,
                                       const std::vector<juce::ValueTree>& patches,
                                       const juce::String& instrument = getInstrumentIdentity().name)
{
    juce::ValueTree collection ("HALVANE_COLLECTION", {{"name", name}, {"instrument", instrument}});

    for (const auto& patch : patches)
        collection.appendChild (patch.createCopy(), nullptr);

    EXPECT_TRUE (halvane::saveCompressedValueTree (collection, file).wasOk());
    return file;
}

/** The newest alert's title and message, "" when none stands. */
inline juce::String topAlertText (halvane::gui::AlertManager& alerts)
{
    const auto* alert = findTopAlert (alerts);
    return alert != nullptr ? alert->getTitle() + ": " + alert->getMessage() : juce::String();
}

/** A private home with the test library, its patch manager and an alert manager. */
class BrowserFixture : public ::testing::Test
{
public:
    BrowserFixture() : BrowserFixture (false) {}

    /** With `factoryIsProtected` the factory folder is factory data (never changed), though writable. */
    explicit BrowserFixture (bool factoryIsProtected)
    {
        if (factoryIsProtected)
            folders.factoryData = {folders.factory};

        folders.factory.createDirectory();
        folders.user.createDirectory();

        for (const auto& patch : defaultTestPatches())
            writeTestPatch (patch);

        auto newLibrary = std::make_unique<TestLibrary> (home.getFolder().getChildFile ("Data/library.halvane"), libraryUndo,
                                                         home.getFolder().getChildFile ("Trash"));
        library = newLibrary.get();
        patchManager = std::make_unique<halvane::ptb::PatchManager> (parameterTree, getInstrumentIdentity(),
                                                                     home.getFolder().getChildFile ("Data/props.halvane"),
                                                                     std::move (newLibrary), folders);
        parent.setBounds (0, 0, 1200, 800);

        // The manager lists the folders in the background; the tests start from the listed library.
        EXPECT_TRUE (pumpUntil ([this] { return ! patchManager->isUpdatingLibrary(); }, 10000));
    }

    juce::File writeTestPatch (const TestPatch& patch)
    {
        auto tree = makePatch (patch.name, patch.collection);
        auto metadata = tree.getChildWithName ("metadata");
        metadata.setProperty ("category", patch.category, nullptr);
        metadata.setProperty ("types", patch.types, nullptr);
        metadata.setProperty ("timbres", patch.timbres, nullptr);
        metadata.setProperty ("favourite", patch.favourite, nullptr);

        if (patch.author.isNotEmpty())
            metadata.setProperty ("author", patch.author, nullptr);

        if (patch.notes.isNotEmpty())
            metadata.setProperty ("notes", patch.notes, nullptr);

        if (patch.alpha > 0)
            metadata.setProperty ("alpha", patch.alpha, nullptr);

        return writePatch (patch.user ? folders.user : folders.factory, patch.name, tree);
    }

    /** A metadata value of a patch file as stored; void when the file or the value is missing. */
    static juce::var metadataOf (const juce::File& file, const juce::Identifier& key)
    {
        const auto xml = halvane::ptb::PatchFile::readXml (file);
        return xml != nullptr ? juce::ValueTree::fromXml (*xml).getChildWithName ("metadata")[key] : juce::var();
    }

    /** The library entry of the patch with this name. */
    juce::ValueTree entryNamed (const juce::String& name) { return library->getLibrary().getChildWithProperty ("name", name); }
    juce::String pathOf (const juce::String& name) { return entryNamed (name)["path"].toString(); }

    /** Fills a patch column from the library entries with these names (all when empty), as the
        library view does, and orders it A - Z. */
    void fillPatchList (halvane::ptb::PatchLibrary_PatchList& list, const juce::StringArray& names = {})
    {
        list.getListTree().removeAllChildren (nullptr);

        for (auto entry : library->getLibrary())
            if (names.isEmpty() || names.contains (entry["name"].toString()))
                list.addPatchItem (entry, entry.hasProperty ("alpha") ? (int)entry["alpha"] : -1);

        list.sortPatches (1);
        list.refreshContent();
    }

    /** A patch column over the library, sized so that its rows have components. */
    std::unique_ptr<halvane::ptb::PatchLibrary_PatchList> makePatchList()
    {
        auto list = std::make_unique<halvane::ptb::PatchLibrary_PatchList> ("Patch_VT", viewState, "patchLBState", *patchManager,
                                                                            *library, &alerts);
        list->setBounds (0, 0, 400, 600);
        parent.addAndMakeVisible (*list);
        return list;
    }

    /** The patch manager's directory list: factory, user, then extra folders. */
    juce::Array<juce::File>& directories() { return patchManager->getDirectoryList(); }

    /** Adds patches to the folders and rescans, as the library would find them. */
    void addPatchesAndRescan (const std::vector<TestPatch>& patches)
    {
        for (const auto& patch : patches)
            writeTestPatch (patch);

        patchManager->rescanLibrary();
    }

    /** The library view over the library, laid out in the parent with the browser look-and-feel. */
    std::unique_ptr<halvane::ptb::PatchLibrary> makeLibraryView()
    {
        auto view = std::make_unique<halvane::ptb::PatchLibrary> (*patchManager, viewState, &alerts);
        view->setBrowserLookAndFeel (&browserLookAndFeel);
        view->propagateToChildren (*view);
        view->setBounds (0, 0, 1200, 600);
        parent.addAndMakeVisible (*view);
        return view;
    }

    using TestBrowser = halvane::ptb::PatchBrowser<halvane::ptb::PatchLibrary, halvane::ptb::BottomBar, halvane::ptb::MetadataDisplay,
                                                   halvane::ptb::DirectoryMenu, halvane::ptb::SaveMenu>;

    /** The whole browser in the parent, its lists filled from the library. */
    std::unique_ptr<TestBrowser> makeBrowser()
    {
        auto browser = std::make_unique<TestBrowser> (*patchManager, viewState);
        parent.addAndMakeVisible (*browser);
        browser->setBounds (0, 0, 1200, 800);
        browser->library.reloadLibraryAndSelectAll();
        return browser;
    }

    /** Loads a library patch the way a click on its row does. */
    void loadPatchNamed (const juce::String& name)
    {
        library->setSelected (pathOf (name), true);
        pumpUntil ([&] { return patchManager->getCurrentPatchFile().getFullPathName() == pathOf (name); });
        pump();
    }

    /** The row of a list whose text is this (data rows only), or -1. */
    static int rowOf (halvane::ptb::PatchLibrary_List& list, const juce::String& text)
    {
        return list.getListTree().indexOf (list.findItemByListData (text));
    }

    /** The row of a save dialog list whose tag is this, or -1. */
    static int rowOf (halvane::ptb::SaveMenu_List& list, const juce::String& text)
    {
        return list.getListTree().indexOf (list.findItemByListData (text));
    }

    /** The texts of a list's rows, in row order. */
    static juce::StringArray rowTexts (halvane::ptb::PatchLibrary_List& list)
    {
        juce::StringArray texts;

        for (const auto& row : list.getListTree())
            texts.add (halvane::ptb::PatchLibrary_List::getListData (row));

        return texts;
    }

    halvane::ptb::LookAndFeel browserLookAndFeel;
    ScopedTestHome home;
    halvane::ptb::PatchManager::Folders folders{home.getFolder().getChildFile ("Patches"),
                                                home.getFolder().getChildFile ("User Patches")};
    osmira::helpers::InternalProcessor host;
    juce::AudioProcessorValueTreeState parameterTree{
        host,
        nullptr,
        "parameter_data",
        {std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{"Plain", 1}, "Plain", 0.0f, 1.0f, 0.5f)}};
    juce::UndoManager libraryUndo;
    TestLibrary* library = nullptr;
    std::unique_ptr<halvane::ptb::PatchManager> patchManager;
    std::shared_ptr<juce::ValueTree> viewState =
        std::make_shared<juce::ValueTree> (halvane::ptb::GUIProperties::createDefaults());
    juce::Component parent;
    halvane::gui::AlertManager alerts{&parent};
    ScopedDesktopFakes desktop;
};
} // namespace osmira::testing

// The layer browser's ground: the instrument's own processor, whose patch manager keeps a layer
// library beside the metadata library.
#include "browser/LayerLibrary.h"
#include "parameters/Parameters.h"
#include "patches/LibraryManager.h"
#include "patches/PatchManager.h"
#include "processor/PluginProcessor.h"

namespace osmira::testing
{
/** One saved patch of the layer tests; its layers get distinct "Osc1Freq" positions. */
struct TestLayeredPatch
{
    juce::String name;
    juce::String collection;
    juce::String category;
    float layerAPosition = 0.2f;
    float layerBPosition = 0.8f;
    int layerMode = 2; // both layers sound; 0 leaves layer B empty
};

class LayerLibraryFixture : public ::testing::Test
{
public:
    LayerLibraryFixture() { parent.setBounds (0, 0, 1200, 800); }

    osmira::PatchManager& manager() { return processor.getPatchManager(); }
    osmira::LibraryManager& library() { return *manager().getLibraryManager(); }
    juce::AudioProcessorValueTreeState& tree() { return processor.getParameters().getValueTreeState(); }

    void setNormalised (const juce::String& id, float position)
    {
        auto* parameter = tree().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (position);
        tree().getParameterAsValue (id).setValue (parameter->convertFrom0to1 (parameter->getValue()));
    }

    float normalised (const juce::String& id) { return tree().getParameter (id)->getValue(); }

    /** Makes layer 1 (A) or 2 (B) the layer being edited. */
    void setActiveLayer (int layer)
    {
        auto* selectedLayer = processor.getParameters().getParameter ("SelectedLayer");
        ASSERT_NE (selectedLayer, nullptr);
        selectedLayer->setValueNotifyingHost (selectedLayer->convertTo0to1 ((float)layer));
        pumpUntil ([&] { return processor.getParameters().getActiveLayerManager().getActiveLayer() == layer; });
    }

    /** Saves each patch into the user folder, then rescans as the library view's refresh does. */
    void savePatches (const std::vector<TestLayeredPatch>& patches)
    {
        for (const auto& patch : patches)
        {
            setNormalised ("L1Osc1Freq", patch.layerAPosition);
            setNormalised ("L2Osc1Freq", patch.layerBPosition);
            setNormalised ("LayerMode", tree().getParameter ("LayerMode")->convertTo0to1 ((float)patch.layerMode));
            const juce::ValueTree metadata ("metadata", {{"name", patch.name}, {"collection", patch.collection}, {"category", patch.category}});
            ASSERT_TRUE (manager().savePatch (metadata, manager().getFolders().user.getFullPathName(), false)) << patch.name;
        }

        manager().rescanLibrary();
    }

    juce::String pathOf (const juce::String& name)
    {
        return manager().getFolders().user.getChildFile (name + ".xml").getFullPathName();
    }

    std::unique_ptr<osmira::components::LayerLibrary> makeLayerLibrary()
    {
        auto page = std::make_unique<osmira::components::LayerLibrary> (manager(), viewState, &alerts);
        page->setBrowserLookAndFeel (&browserLookAndFeel);
        page->propagateToChildren (*page);
        page->setBounds (0, 0, 900, 600);
        parent.addAndMakeVisible (*page);
        return page;
    }

    /** The Layer column's rows as "name/layer", in row order. */
    static juce::StringArray layerRows (osmira::components::LayerLibraryList& list)
    {
        juce::StringArray rows;

        for (const auto& item : list.getListTree())
            rows.add (item["ListData"].toString() + "/" + item["id"].toString());

        return rows;
    }

    ScopedTestHome home;
    PluginProcessor processor;
    halvane::ptb::LookAndFeel browserLookAndFeel;
    std::shared_ptr<juce::ValueTree> viewState =
        std::make_shared<juce::ValueTree> (halvane::ptb::GUIProperties::createDefaults());
    juce::Component parent;
    halvane::gui::AlertManager alerts{&parent};
};
} // namespace osmira::testing
