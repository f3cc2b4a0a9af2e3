/*
 * Adapts the shared patch browser to single layers, where an entry is identified by its patch path
 * together with a layer number. Loading goes through the library manager's layer selection, whose
 * last argument tells a real load from merely putting a mark back. Metadata edits go to the patch
 * file first and reach the in-memory trees only after the write succeeds, so the lists do not run
 * ahead of the disk. The patch browser must outlive this object, which listens to its library
 * until destruction.
 */
#include "browser/LayerBrowser.h"

#include "HV_Shared_Lib/browser/PatchBrowserTexts.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "browser/BrowserIdentifiers.h"
#include "browser/BrowserViewState.h"
#include "parameters/Parameters.h"
#include "patches/LibraryManager.h"
#include "patches/ParameterDataIds.h"
#include "patches/PatchManager.h"

namespace osmira::components
{
LayerBrowser::LayerBrowser (osmira::PatchManager& manager, components::PatchBrowser& browser)
    : LayerBrowserBase (manager, BrowserViewState::obtain (manager)), layerPatchManager (manager), patchBrowser (browser)
{
    setLookAndFeelEverywhere (layerLookAndFeel);
    library.collectionList.popupEnabled = false;

    bottomBar.initPatchButton.setButtonText ("Init Layer");
    bottomBar.progChangeButton.setVisible (false);
    bottomBar.auditionComponent.setVisible (false);
    bottomBar.initPatchButton.onClick = [this] { loadInitLayer(); };
    bottomBar.closeButton.onClick = [this] { setVisible (false); };

    patchBrowser.library.addListener (this);

    // Closing is posted to the message queue, so the list finishes handling its mouse event before
    // the browser is hidden. The safe pointer covers a browser deleted before the message arrives.
    library.layerList.onDoubleClick = [safe = juce::Component::SafePointer (this)]
    {
        juce::MessageManager::callAsync (
            [safe]
            {
                if (safe != nullptr)
                    safe->bottomBar.closeButton.triggerClick();
            });
    };
}

LayerBrowser::~LayerBrowser()
{
    patchBrowser.library.removeListener (this);
    // The widgets go back to the template's look-and-feel before this one is deleted.
    setLookAndFeelEverywhere (browserLookAndFeel);
}

int LayerBrowser::activeLayer() const { return layerPatchManager.getParameters().getActiveLayerManager().getActiveLayer(); }

void LayerBrowser::resized()
{
    // A margin of 10 surrounds the content and the bar takes at most 60 of the height. At 800 by
    // 600, W is 780 and H is 580, so the library is 520 high and the bar starts at y = 530. At a
    // height of 50 the bar takes all 30 that remain and the library gets none.
    const int W = juce::jmax (getWidth() - 20, 0), H = juce::jmax (getHeight() - 20, 0), b = juce::jmin (H, 60);
    library.setBounds (10, 10, W, H - b);
    bottomBar.setBounds (10, 10 + H - b, W, b);
    saveMenu.setBounds (library.getBounds());
    directoryMenu.setBounds (library.getBounds());
    for (juce::Component* unused : std::initializer_list<juce::Component*> {&macroSection, &metadataDisplay, &logo})
        unused->setBounds ({});
}

void LayerBrowser::visibilityChanged()
{
    LayerBrowserBase::visibilityChanged();
    // The patch browser may have found its place after this browser did.
    followAlertParent();
}

juce::Component* LayerBrowser::getAlertParent()
{
    if (auto* panel = patchBrowser.getParentComponent())
        return panel;
    return getParentComponent();
}

bool LayerBrowser::loadInitLayer()
{
    const auto file = layerPatchManager.getInitPatchFile();

    // The library manager is null when the processor-wide manager is not of this product's type,
    // and then nothing can be loaded.
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile() || library.libraryManager == nullptr)
    {
        alertManager.showAlertWithButtons ("WARNING", halvane::ptb::PatchBrowserTexts::initPatchMissing, {}, {"Close"});
        return false;
    }

    const auto layer = activeLayer();
    // The active layer is both target and source: with layer 2 active, the Init patch's layer 2
    // goes into layer 2.
    library.libraryManager->setLayerSelection (layer, file.getFullPathName(), layer, true);
    library.layerList.refreshContent();
    return true;
}

// Path alone is not enough, as the layers of one patch share it. Returns an invalid tree when
// nothing matches.
juce::ValueTree LayerBrowser::findLayerEntry (const juce::ValueTree& parent, const juce::String& path, int layer)
{
    for (const auto& child : parent)
        if (child[ids::path].toString() == path && (int)child[ids::id] == layer)
            return child;
    return {};
}

void LayerBrowser::setPatchFavState (bool favourite, juce::ValueTree entry)
{
    // Putting a mark back below may lead into this method again; the flag makes such a call do
    // nothing instead of starting another file write.
    if (revertingFavourite)
        return;

    const auto path = entry[ids::path].toString();
    const auto layer = (int)entry[ids::id];

    if (modifyLayerMetadata (entry, [favourite] (juce::ValueTree target) { target.setProperty (ids::favourite, favourite ? "1" : "0", nullptr); }))
        return;

    // The row and its entry go back to what the file still says.
    const juce::ScopedValueSetter<bool> guard (revertingFavourite, true);
    const auto restored = favourite ? "0" : "1";
    if (entry.isValid())
        entry.setProperty (ids::favourite, restored, nullptr);
    if (auto row = library.layerList.findLayerItem (path, layer); row.isValid())
        row.setProperty (ids::favourite, restored, nullptr);
    library.layerList.repaint();
}

// The change runs on the file's element and then on each listed tree that holds the same layer, so
// it must set a value outright; a toggle could leave trees that were out of step still
// disagreeing.
bool LayerBrowser::modifyLayerMetadata (juce::ValueTree entry, std::function<void (juce::ValueTree)> change)
{
    const auto path = entry[ids::path].toString();
    const auto layer = (int)entry[ids::id];
    const juce::File file (path);

    if (path.isEmpty() || ! file.existsAsFile())
        return false;

    if (patchManager.isFactoryFile (file))
    {
        alertManager.showAlertWithButtons (
            "WARNING", halvane::ptb::PatchBrowserTexts::factoryMark (halvane::ptb::PatchLibrary_List::getListData (entry)), {}, {"Close"});
        return false;
    }

    const auto xml = halvane::ptb::PatchFile::readXml (file);
    if (xml == nullptr)
    {
        alertManager.showAlertWithButtons ("ERROR", halvane::ptb::PatchBrowserTexts::patchFileUnreadable, {}, {"Close"});
        return false;
    }

    auto fileTree = juce::ValueTree::fromXml (*xml);
    juce::ValueTree target;
    // The target shares its node with the file tree, so changing it also changes what is written
    // below.
    for (auto child : fileTree.getChildWithName (halvane::ptb::ids::parameterData))
        if (child.hasType (ids::parameter_layer) && (int)child[ids::id] == layer)
        {
            target = child;
            break;
        }

    // A missing layer, or one whose element has no children, is refused without an alert; the
    // caller then restores the old mark.
    if (! target.isValid() || target.getNumChildren() == 0)
        return false;

    change (target);

    // Written to a temporary file that then replaces the patch, so a failed write leaves it whole.
    if (! halvane::ptb::PatchFile::write (fileTree, file))
    {
        alertManager.showAlertWithButtons ("ERROR", halvane::ptb::PatchBrowserTexts::patchFileNotWritten + path, {}, {"Close"});
        return false;
    }

    auto* libraryManager = library.libraryManager;
    if (libraryManager != nullptr)
        if (auto found = findLayerEntry (libraryManager->getLayerLibrary(), path, layer); found.isValid())
            change (found);

    for (auto* filtered : {&library.collectionFiltered, &library.categoryFiltered, &library.typesFiltered, &library.timbresFiltered})
        if (auto found = findLayerEntry (*filtered, path, layer); found.isValid())
            change (found);

    if (saveMenu.metadataTree[ids::path].toString() == path && (int)saveMenu.metadataTree[ids::id] == layer)
        change (saveMenu.metadataTree);

    // Rows are copies made by addLayerItem, so changing the library entry does not reach them.
    if (auto row = library.layerList.findLayerItem (path, layer); row.isValid())
        change (row);

    if (libraryManager != nullptr)
        libraryManager->saveLibrary();
    return true;
}

// The marks are restored last, once the lists have been rebuilt from the refreshed library.
void LayerBrowser::patchLibraryRefreshed()
{
    library.refreshAllLists();
    library.refreshListBoxes();
    restoreLayerSelections();
}

void LayerBrowser::restoreLayerSelections()
{
    if (library.libraryManager == nullptr)
        return;

    for (int layer = 1; layer <= 2; ++layer)
    {
        const auto metadata = layerPatchManager.getLayerMetadata (layer);
        const auto sourcePath = metadata[parameterdata::sourcePathKey].toString();
        // Passing the path through a File gives it the full-path form that entries are compared
        // by; a layer with no source path falls back to the loaded patch.
        auto path = sourcePath.isNotEmpty() ? juce::File (sourcePath).getFullPathName() : juce::String();
        if (path.isEmpty())
            path = layerPatchManager.getCurrentPatchFile().getFullPathName();

        const auto source = (int)metadata[parameterdata::sourceIdKey];
        // A source number below 1 means none was stored, so layer 2 is then marked as coming from
        // layer 2. A stored 1 would mark it as coming from layer 1 of that file.
        if (path.isNotEmpty())
            library.libraryManager->setLayerSelection (layer, path, source >= 1 ? source : layer, false);
    }
}
} // namespace osmira::components
