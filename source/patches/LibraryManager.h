#pragma once

#include "HV_Shared_Lib/ptb/MDL_Manager.h"
#include "patches/ParameterDataIds.h"

#include <vector>

namespace osmira
{
/** The instrument's library: the metadata library of every patch file plus the layer library, one
    `layer_metadata` entry per layer (1 and 2) of every library patch, stored in its own file. It also
    marks on the metadata entries which patch layer feeds layer A and which feeds layer B
    (`selected_patch_layer_id_1`, `selected_patch_layer_id_2`), and which layer a pick loads into
    (`load_layer_id`).

    Threads as the base: message thread, except rescanFromPatchFiles and updateFromPatchFolders on a
    job's thread, which read the files there and change the trees on the message thread. The layer
    entries follow the metadata entries in the same steps, built from the layers' start tags the
    scan keeps, so the two libraries always list the same patches, also when a listing is stopped. */
class LibraryManager : public halvane::ptb::MDL_Manager
{
public:
    static inline const juce::Identifier layerLibraryType { "layers_metadata" };
    static inline const juce::Identifier layerEntryType { "layer_metadata" };
    static inline const juce::Identifier loadLayerId { "load_layer_id" };
    static inline const juce::Identifier& sourceName = parameterdata::sourceNameKey;
    static inline const juce::Identifier listData { "ListData" };
    static inline const juce::Identifier& empty = parameterdata::emptyKey;
    /** The child of the browser preferences that holds the layer list's sort order. */
    static inline const juce::Identifier layerSortStateType { "layer_sort_state" };

    /** The mark of the entry whose patch supplies layer 1 or 2. */
    static juce::Identifier getLayerMark (int layer);

    LibraryManager (juce::File metadataLibraryFile, juce::File layerLibraryFile, juce::UndoManager& undoManager,
                    halvane::ptb::InstrumentIdentity identity);
    ~LibraryManager() override;

    /** The base save, then the layer library file; true when both were written. */
    bool saveLibrary() override;

    /** Loads the layer library (dropping layers whose patch file is gone or has no collection), then
        the metadata library. A damaged layer library file is reported, and the next update from the
        patch folders builds the layer library again from every listed patch (so does one that is
        missing beside a stored metadata library). */
    void loadLibrary() override;

    /** True from a load that found the layer library damaged or missing until an update rebuilt it. */
    bool isLayerLibraryRebuildDue() const noexcept { return layerRebuildDue; }

    /** A whole patch is chosen: its `load_layer_id` goes first, so listeners load the whole patch. */
    void setSelected (juce::String path, bool notify) override;

    /** Marks the entry of `path` as the source of `layer` (1 = A, 2 = B) with its layer
        `sourceLayerId`, clearing the marks of the previous source of that layer; with `notify` (a
        user's pick) as an undo step of its own, without as part of the current one.
        With `notify` the listeners hear libraryEntryChanged (which loads that layer); without,
        nothing is loaded. A path no entry has only clears the previous marks. */
    void setLayerSelection (int layer, const juce::String& path, int sourceLayerId, bool notify);

    /** The first entry carrying the mark of `layer`, else an invalid tree. */
    juce::ValueTree findEntrySelectedInLayer (int layer);

    /** The layer entries of one patch file in a `layers_metadata` tree: one per `parameter_layer`
        whose id `accept` takes (all when empty), only for a patch with metadata and a collection.
        An invalid tree when the file is missing or not XML. */
    static juce::ValueTree buildLayerEntries (const juce::String& path, const std::function<bool (int)>& accept);

    /** The same from a patch's metadata and its `parameter_layer` elements (their attributes). */
    static juce::ValueTree createLayerEntries (const juce::String& path, const juce::ValueTree& metadata,
                                               const std::vector<juce::ValueTree>& layers, const std::function<bool (int)>& accept);

    /** Replaces the layer entries of one patch file by freshly built ones (after a save). */
    void refreshLayerEntries (const juce::String& path);

    juce::ValueTree& getLayerLibrary() noexcept { return layerLibrary; }
    const juce::File& getLayerLibraryFile() const noexcept { return layerLibraryFile; }

protected:
    /** A selection and a layer pick announce a chosen entry; no other property does. */
    bool announcesEntryChange (const juce::Identifier& property) const override;

    /** The selection and the three layer marks are kept when an update refreshes an entry. */
    bool isSelectionMark (const juce::Identifier& property) const override;

    /** Replaces the layer entries of the patch files a listing step read by entries built from
        their layers, drops those of entries that went (at the end of a listing, of every file that
        is not listed), and says whether anything changed. Saving is the listing's. */
    bool updateDerivedLibraries (const ListingStep& step) override;

    /** While the layer library must be built again (damaged or missing), every file is read. */
    bool needsEveryFileRead() const override { return layerRebuildDue; }

private:
    bool saveLayerLibrary();

    juce::ValueTree layerLibrary { layerLibraryType };
    juce::File layerLibraryFile;
    bool layerRebuildDue = false;
    bool layerSaveFailureReported = false;

    JUCE_DECLARE_NON_COPYABLE (LibraryManager)
};
} // namespace osmira
