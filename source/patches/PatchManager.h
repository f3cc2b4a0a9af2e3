#pragma once

#include "HV_Shared_Lib/ptb/PatchManager.h"

#include <array>
#include <map>

namespace osmira
{
class LibraryManager;
class Parameters;

/** The instrument's patch manager. It owns what a patch's sound is: the layered `parameter_data`
    tree, with the global parameters once, the hidden internal parameters in `internal_parameters`,
    and one `parameter_layer` per layer holding that layer's parameters under their base ids together
    with where the layer came from.

    Threads as the base: message thread, or the host's state thread for getState and loadPatch. */
class PatchManager : public halvane::ptb::PatchManager
{
public:
    /** Adds the layer callbacks; registered with the base's addListener. */
    class Listener : public halvane::ptb::PatchManager::Listener
    {
    public:
        virtual void layerPatchChanged (int layer) { juce::ignoreUnused (layer); }
        virtual void layerEditedChanged (int layer) { juce::ignoreUnused (layer); }
    };

    static constexpr int numLayers = 2;

    /** The audition note waits this long after a load, milliseconds: past the layers' load fade out
        (13 ms) and the voice reset that follows it in the next sub-block (32 samples, 4 ms at 8 kHz). */
    static constexpr double auditionStartDelayMs = 20.0;

    explicit PatchManager (Parameters& parameters);
    ~PatchManager() override;

    /** The `parameter_data` tree of the current parameters; the live trees are not touched. */
    juce::ValueTree getState() override;

    /** Applies a `parameter_data` tree: each `parameter_layer` to its layer, `internal_parameters` to
        the internal tree (effect slots first), any other child as a parameter of the main tree.
        Parameters the tree does not mention keep their values. */
    void loadParameterData (juce::ValueTree& parameterData) override;

    /** The base's browser properties plus the layer browser's sort order (`layer_sort_state`). */
    juce::ValueTree initialiseGuiProperties() override;

    /** Loads a patch file as the base does and remembers it as the patch its layers come from (also
        for the alpha patch and program-change loads, which reach the file loader directly). */
    bool loadPatchFile (const juce::String& path) override;

    /** Remembers the patch's `metadata` path, then loads it as the base does. */
    void loadPatch (juce::ValueTree& patch) override;

    /** Saves as the base does, with both layers stamped as layers of the saved patch (the patch's
        category, `empty` from "LayerMode", no source), then refreshes the layer library's entries of
        the saved file. A failed save leaves the layer metadata as it was. */
    bool savePatchToFile (const juce::ValueTree& metadata, const juce::File& target, bool replaceExisting) override;

    /** A library entry was chosen: with `load_layer_id` n, the patch layer marked for layer n is
        loaded into layer n; otherwise the whole patch is loaded. */
    void libraryEntryChanged (juce::ValueTree& entry) override;

    /** Copies every layered parameter of `sourceLayer` onto `targetLayer` (locked or non-restorable
        target parameters keep their values) and gives the target the source's metadata; listeners
        hear layerPatchChanged then layerEditedChanged for the target. Layers other than 1 and 2, or
        equal layers, change nothing. Message thread. */
    void copyLayer (int sourceLayer, int targetLayer);

    /** Loads layer `sourceLayer` of a patch file into `targetLayer` (0: the layer being edited). A
        missing, empty, folder or unreadable path, or a layer the file lacks, changes nothing and
        notifies nobody. Message thread. */
    void loadLayerFromFile (const juce::String& path, int sourceLayer, int targetLayer = 0);

    /** Applies layer `sourceLayer` of a patch tree to `targetLayer` (0: the layer being edited),
        recording `path` and `sourceLayer` as its source. `replacedCharacters` are those the read of
        the patch's file replaced, for the load's report. */
    void applyLayerFromPatchTree (const juce::ValueTree& patch, int sourceLayer, const juce::String& path, int targetLayer = 0,
                                  int replacedCharacters = 0);

    /** Calls layerEditedChanged on every listener of this class. */
    void notifyLayerEditedChanged (int layer);

    /** Queries of a layer's metadata (1 or 2); a layer never applied gives "", 0 or false. */
    juce::String getLayerCategory (int layer) const;
    bool isLayerEmpty (int layer) const;
    juce::String getLayerSourcePath (int layer) const;
    int getLayerSourceId (int layer) const;
    juce::String getLayerSourceName (int layer) const;
    int getPreviousLayerSourceId (int layer) const;

    /** The library with its layer library; null only without an undo manager. */
    LibraryManager* getLibraryManager() const noexcept;

    /** True only while a patch is being saved; a load-finished report then ends no solo. */
    bool isSavingPatch() const noexcept { return isSaving; }

    /** The metadata recorded for layer 1 or 2; invalid until a layer is first applied. */
    juce::ValueTree getLayerMetadata (int layer) const;

    /** The name stored in a patch file's metadata, else the file name without extension. */
    static juce::String readPatchNameFromFile (const juce::String& path);

    /** Applies one `parameter_layer` to a layer and records the layer's metadata. */
    void applyLayerTree (juce::ValueTree layerTree, int targetLayer, const juce::String& path, bool clearMetadataPath, bool keepSource);

    bool isLayerFromCurrentPatch (int layer) const;

    /** The library patch last loaded or saved as a whole ("" before any). */
    const juce::String& getLoadedPatchPath() const noexcept { return lastPatchPath; }

    /** The parameter model, for the layer being edited. */
    Parameters& getParameters() const noexcept { return parameters; }

private:
    void loadInternalParameters (const juce::ValueTree& internalParameters);
    void restoreFxSlots (const juce::ValueTree& internalParameters);
    void setInternalParameterValue (const juce::String& id, const juce::var& value);
    void setLayerMetadata (int layer, const juce::ValueTree& layerTree, const juce::String& path);
    void markLayerSource (int layer, const juce::String& path, int sourceLayerId);
    void callLayerListeners (void (Listener::*callback) (int), int layer);

    Parameters& parameters;
    std::array<juce::ValueTree, numLayers> layerMetadata;
    std::map<int, int> previousLayerSourceIds;
    juce::String lastPatchPath;
    bool isSaving = false;

    JUCE_DECLARE_NON_COPYABLE (PatchManager)
};
} // namespace osmira
