#pragma once

#include "HV_Shared_Lib/ptb/InstrumentIdentity.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace halvane::ptb
{
/** The patch back end of one plug-in instance: holds the current patch (a `patch` tree) and the file
    it came from, applies patches to the processor's parameter tree and tells its listeners when a
    load starts and finishes. Products derive from it and replace what a patch's sound is
    (getState, loadParameterData).

    Threads: the message thread, except that a host may build or restore its state (getState,
    createCurrentPatchTree, loadPatch) on another thread; load-finished then arrives later on the
    message thread. Never the audio thread. */
class PatchManager : private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void patchLoadStarted (juce::ValueTree& patch, const juce::String& path) { juce::ignoreUnused (patch, path); }
        /** Always on the message thread. */
        virtual void patchLoadFinished() {}
        virtual void patchQuickSaved (PatchManager& manager) { juce::ignoreUnused (manager); }
        virtual void showWarning (const juce::String& text) { juce::ignoreUnused (text); }
    };

    PatchManager (juce::AudioProcessorValueTreeState& parameterTree, InstrumentIdentity identity);
    ~PatchManager() override;

    /** The state stored as a patch's `parameter_data`: here a copy of the parameter tree's state. */
    virtual juce::ValueTree getState();

    /** Appends to target a copy of the current patch's `metadata` with its `path` set to the current
        patch file, then getState(); without a current patch only the state. */
    virtual void createCurrentPatchTree (juce::ValueTree& target);

    /** Applies a `parameter_data` tree: every child's `id` and `value` through setParameterValue. */
    virtual void loadParameterData (juce::ValueTree& parameterData);

    /** Applies a patch that is already in memory (library entry, host state). */
    virtual void loadPatch (juce::ValueTree& patch);

    /** Loads the library entry marked alpha; without a library nothing is loaded. */
    virtual void loadAlphaPatch() {}

    /** The common load step: reports the start, applies the parameter data (not during an undo or
        redo), replaces the current patch and reports the end. */
    void applyPatchTree (juce::ValueTree& patch, const juce::String& path);

    /** Replaces the current patch in place and announces the end of the load. */
    void setCurrentPatchTree (const juce::ValueTree& patch);

    /** Sets one parameter of the parameter tree from a patch: unknown ids, locked parameters and those
        that may not be restored from a patch are skipped; a value equal to the stored one is only
        announced again to the parameter's listeners and the host. */
    void setParameterValue (const juce::String& id, float value);

    /** A listener is held at most once; removal is safe during a notification. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    const juce::ValueTree& getCurrentPatch() const noexcept { return currentPatch; }
    const juce::File& getCurrentPatchFile() const noexcept { return currentPatchFile; }
    juce::String getCurrentPatchName() const;

    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameterTree; }
    juce::UndoManager* getUndoManager() const noexcept { return parameterTree.undoManager; }
    const InstrumentIdentity& getInstrumentIdentity() const noexcept { return identity; }

protected:
    /** Calls a function on every listener; the walk survives listeners that leave during the call. */
    template <typename Callback>
    void callListeners (Callback&& callback) { listeners.call (std::forward<Callback> (callback)); }

    /** Sets a parameter of any tree by the rules of setParameterValue. */
    static void setParameterFromPatch (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value);

private:
    void handleAsyncUpdate() override;

    juce::AudioProcessorValueTreeState& parameterTree;
    InstrumentIdentity identity;
    juce::ListenerList<Listener> listeners;
    juce::ValueTree currentPatch;
    juce::File currentPatchFile;

    JUCE_DECLARE_NON_COPYABLE (PatchManager)
};
} // namespace halvane::ptb
