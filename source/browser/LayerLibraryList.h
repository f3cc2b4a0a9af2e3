#pragma once

#include "HV_Shared_Lib/browser/PatchLibrary_PatchList.h"
#include "browser/BrowserIdentifiers.h"

#include <array>
#include <memory>

namespace osmira
{
class LibraryManager;
class PatchManager;
} // namespace osmira

namespace osmira::components
{
/** The Layer column of the layer browser: one row per layer of a library patch, each loading that
    layer into the layer being edited when chosen. The row of the active layer's source stays
    selected; a layer taken from the current patch that the layer library does not list (an empty
    layer, say) gets a row of its own while it is the active layer's source. Message thread. */
class LayerLibraryList : public halvane::ptb::PatchLibrary_PatchList
{
public:
    static inline const juce::Identifier& itemType = ids::layer_library_list_item;
    /** Text and badges on a lit row (the selected one and the active layer's source). */
    static constexpr juce::uint32 litRowTextColour = 0xff1a1a1a;

    /** Orders by name, favourites or alpha rank first, then by the layer number (ascending; for
        "Z - A" descending, so both rows of one patch stay together in either direction). */
    struct LayerSortOrder
    {
        int sortType = 1;
        bool operator() (const juce::ValueTree& a, const juce::ValueTree& b) const;
    };

    LayerLibraryList (const juce::String& name, osmira::PatchManager* patchManager, osmira::LibraryManager* libraryManager);
    ~LayerLibraryList() override;

    /** Appends a copy of a layer library entry; empty layers are never listed. */
    void addLayerItem (juce::ValueTree entry);
    /** Sorts by 1 "A - Z", 2 "Z - A", 3 "Favourites" or 4 "Alpha Patches"; other types keep the
        order. Re-selects the active layer's row either way. */
    void sortList (int newSortType);
    void clearCurrentLayerItems();
    juce::ValueTree findLayerItem (const juce::String& path, int id) const;

    void selectPrevious (bool extendSelection) override;
    void selectNext (bool extendSelection) override;
    void selectCurrentPatchRow() override;
    void selectRandom() override;

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected) override;
    juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& event) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void libraryEntryChanged (juce::ValueTree& entry) override;
    void lookAndFeelChanged() override;

    /** 1 for layer A, 2 for layer B. */
    int getActiveLayer() const;
    bool hasCurrentLayerSource = false;

private:
    void updateCurrentLayerItems();
    bool updateCurrentLayerItem (juce::ValueTree entry, int layer, const juce::String& currentPatchPath);
    bool removeCurrentLayerItem (int layer);
    bool isInLayerLibrary (const juce::String& path, int id) const;
    void paintLayerRow (int row, int id, juce::Graphics& g, int width, int height, const juce::String& text, bool isSelected,
                        bool isCurrent);
    void stepSelection (int step);

    osmira::PatchManager* layerPatchManager = nullptr;
    osmira::LibraryManager* layerLibraryManager = nullptr;
    /** The archive's layer badges in the list's text colour. */
    std::unique_ptr<juce::Drawable> layerAIcon, layerBIcon;
    /** The same badges in the dark colour of text on a lit row. */
    std::unique_ptr<juce::Drawable> layerAIconOnLight, layerBIconOnLight;
    std::array<juce::ValueTree, 2> currentLayerItems;

    JUCE_DECLARE_NON_COPYABLE (LayerLibraryList)
};
} // namespace osmira::components
