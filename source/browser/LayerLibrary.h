#pragma once

#include "HV_Shared_Lib/browser/PatchLibrary.h"
#include "browser/LayerLibraryList.h"
#include "browser/LayerLibraryListHeader.h"

namespace osmira
{
class LibraryManager;
}

namespace osmira::components
{
/** The layer browser's library page: the library view cut down to Collection, Category and Layer,
    over the layer library (one entry per layer of every library patch). The two tag columns filter
    the Layer column as they filter the patch column; the layer search always matches the patch
    name. Its sort order is its own (`layer_sort_state`), independent of the patch browser's.
    Message thread. */
class LayerLibrary : public halvane::ptb::PatchLibrary
{
public:
    LayerLibrary (halvane::ptb::PatchManager& patchManager, std::shared_ptr<juce::ValueTree>& viewState,
                  halvane::gui::AlertManager* alertManager);
    ~LayerLibrary() override;

    void refreshListBoxes() override;
    void refreshAllLists() override;
    void populatePatchList (bool filtered) override;
    void selectPreviousPatch() override;
    void selectNextPatch() override;
    void selectRandomPatch() override;
    void setSortType (int sortType) override;
    juce::ValueTree& getMetadataLibraryTree() override;

    void resized() override;
    void patchLoadFinished() override;

    osmira::LibraryManager* libraryManager = nullptr;
    LayerLibraryListHeader layerHeader{"Layer"};
    LayerLibraryList layerList;

protected:
    juce::String getEntryIdentity (const juce::ValueTree& entry) const override;

private:
    void initialiseSortPopup();
    void connectValueTreeListeners();

    JUCE_DECLARE_NON_COPYABLE (LayerLibrary)
};
} // namespace osmira::components
