#pragma once

#include "HV_Shared_Lib/ptb/AuditionProcessor.h"
#include "HV_Shared_Lib/ptb/InstrumentIdentity.h"
#include "HV_Shared_Lib/ptb/MDL_Manager.h"
#include "HV_Shared_Lib/ptb/PatchIcons.h"
#include "HV_Shared_Lib/ptb/ProgramChangeProcessor.h"
#include "HV_Shared_Lib/utils/BackgroundJob.h"
#include "HV_Shared_Lib/utils/JobTurn.h"
#include "HV_Shared_Lib/utils/ValueTreeListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

namespace halvane::ptb
{
/** The patch back end of one plug-in instance: holds the current patch (a `patch` tree) and the file
    it came from, applies patches to the processor's parameter tree and tells its listeners when a
    load starts and finishes. Products derive from it and replace what a patch's sound is
    (getState, loadParameterData).

    Threads: the message thread (a product hands host state calls over to it). Should a load run on
    another thread that has the message thread's rights, load-finished arrives later on the message
    thread. Never the audio thread. Loads and saves are serialised with each other. */
class PatchManager : private juce::AsyncUpdater,
                     public MDL_Manager::Listener
{
public:
    /** What a load could not take as stored. */
    struct LoadReport
    {
        juce::String patchName;           // the loaded patch's metadata name ("" when it has none)
        juce::StringArray replacedValues; // names of parameters whose stored value was unreadable, missing or
                                          // not finite (NaN, infinity, 1e309): they were set to their defaults
        juce::StringArray unknownIds;     // stored ids that name no parameter (left out)
        juce::StringArray unusedParts;    // other parts the instrument cannot use (left out), described
        juce::StringArray cutTexts;       // metadata cut to the limits of PatchFile::limitMetadata, described
        int replacedCharacters = 0;       // characters XML does not allow that reading the file replaced with U+FFFD

        bool hasReplacedValues() const noexcept { return ! replacedValues.isEmpty(); }

        /** True when the load left anything out, cut it or replaced it. */
        bool hasProblems() const noexcept
        {
            return hasReplacedValues() || ! unknownIds.isEmpty() || ! unusedParts.isEmpty() || ! cutTexts.isEmpty()
                   || replacedCharacters > 0;
        }
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void patchLoadStarted (juce::ValueTree& patch, const juce::String& path) { juce::ignoreUnused (patch, path); }
        /** Always on the message thread. */
        virtual void patchLoadFinished() {}
        virtual void patchQuickSaved (PatchManager& manager) { juce::ignoreUnused (manager); }
        virtual void showWarning (const juce::String& text) { juce::ignoreUnused (text); }
        /** After a load that found what it could not use as stored (see LoadReport::hasProblems),
            before patchLoadFinished when the load runs on the message thread. */
        virtual void patchValuesReplaced (const LoadReport& report) { juce::ignoreUnused (report); }
    };


    /** Where the factory and the user patches live: the default directory list, and the user folder
        is also the default save folder. `factoryData` lists every folder that holds factory patches
        (wherever the factory data may lie): their files are never written, renamed or moved to the
        trash (see FactoryFolders). */
    struct Folders
    {
        juce::File factory;
        juce::File user;
        juce::Array<juce::File> factoryData {};
    };

    /** A manager without library or props file (patches only from memory or from files). */
    PatchManager (juce::AudioProcessorValueTreeState& parameterTree, InstrumentIdentity identity);

    /** The full manager: reads the directory list and the browser properties from the props file (a
        compressed value tree holding a `PTB_Props` child), hands the library the directory list and
        loads the library file. It never scans the folders itself: it asks for a background update
        (updateLibraryInBackground), which starts once the message loop runs, so a slow or huge
        folder delays the library's list, never the construction. Message thread. */
    PatchManager (juce::AudioProcessorValueTreeState& parameterTree, InstrumentIdentity identity, juce::File propsFile,
                  std::unique_ptr<MDL_Manager> library, Folders folders);
    ~PatchManager() override;

    /** The state stored as a patch's `parameter_data`: here a copy of the parameter tree's state. */
    virtual juce::ValueTree getState();

    /** Appends to target a copy of the current patch's `metadata` with its `path` set to the current
        patch file, then getState(); without a current patch only the state. */
    virtual void createCurrentPatchTree (juce::ValueTree& target);

    /** A stored parameter value as a number: a finite number, or text that is a finite number in full
        ("0.5", "-3", "1e-3"; surrounding white space allowed). Empty for anything else: "nan", "inf",
        "1e309", "0.5x", "", a missing value. Locale-independent. Any thread. */
    static std::optional<float> readStoredValue (const juce::var& stored);

    /** Applies a `parameter_data` tree: every child's `id` and `value` through setParameterValue. */
    virtual void loadParameterData (juce::ValueTree& parameterData);

    /** Applies a patch that is already in memory (library entry, host state). */
    virtual void loadPatch (juce::ValueTree& patch);

    /** Loads a patch file. A path that is empty, names a folder or nothing, or holds no readable
        `patch` XML changes nothing and notifies nobody. Returns true when the patch was applied. */
    virtual bool loadPatchFile (const juce::String& path);

    /** Marks the first library entry with `alpha` 1 selected and loads its file. While the library
        has no such entry (a first start, a damaged library, its file gone), the factory folder's
        "Init.xml" is loaded when it is marked alpha, read directly without waiting for a scan.
        Without a library nothing is loaded. */
    virtual void loadAlphaPatch();

    /** Saves the current state as a patch named by the metadata's `name` into `folder`. The file is
        written to a temporary file that then replaces the target, so an old file is never lost.
        A save over the current patch file is a quick save (patchQuickSaved); otherwise the target
        becomes the current patch file. Without `replaceExisting` the `alpha` mark is dropped.
        Returns false, changing no state, when the name is not usable, the target is a factory
        patch or the write failed. */
    virtual bool savePatch (const juce::ValueTree& metadata, const juce::String& folder, bool replaceExisting);

    /** savePatch into exactly this file, whatever the metadata's name (a quick save replaces the
        loaded file itself). */
    virtual bool savePatchToFile (const juce::ValueTree& metadata, const juce::File& target, bool replaceExisting);

    /** Why the last savePatch or savePatchToFile failed, with the file and the system's reason
        ("/home/me/Lead.xml: No space left on device"); empty after a save that worked. */
    const juce::String& getLastSaveProblem() const noexcept { return lastSaveProblem; }

    /** Called by savePatch just before the file is written. */
    virtual void aboutToSavePatch (juce::ValueTree& patch, const juce::ValueTree& metadata) { juce::ignoreUnused (patch, metadata); }

    /** The default browser properties (`PTB_Props`); products add their nodes. */
    virtual juce::ValueTree initialiseGuiProperties();

    /** Builds the browser properties: initialiseGuiProperties() completed from the props file. */
    void loadGuiProperties();

    /** The browser properties with the `GlobalDirectoryList` rewritten from the directory list.
        Message thread. */
    std::shared_ptr<juce::ValueTree>& getGuiProperties();

    /** The instance's `GUIProperties` tree, handed over by the first browser; the audition player
        follows its `auditionModeActive`. Message thread. */
    void setPerInstanceState (std::shared_ptr<juce::ValueTree> state);
    std::shared_ptr<juce::ValueTree> getPerInstanceState() const { return perInstanceState; }

    /** Rewrites a patch file under the metadata's `name` in `folder`. The new file is written
        completely before the old one is deleted, and a name whose file already belongs to another
        patch is refused. Returns false, touching no file, when the old file is unusable, the name
        is not valid, either file is a factory patch or the write failed. The library is not updated
        (the caller rescans).
        Message thread. */
    bool renamePatch (const juce::ValueTree& metadata, const juce::String& folder, const juce::String& oldPath);

    /** Rewrites a library entry's patch file with the entry's `collection`. The file is rewritten
        in place when it lies in `folder`, else written there under the entry's name (a name that is
        not a valid patch name is refused). Returns false when nothing was written (a factory patch
        never is). Message thread. */
    bool movePatchToCollection (const juce::ValueTree& entry, const juce::String& folder);

    /** Asks the library to rescan the directory list; with a job, call it on the job's thread (see
        MDL_Manager::rescanFromPatchFiles). A background update still running is ended first, and
        the recovery task runs before the folders are read. */
    void rescanLibrary (halvane::BackgroundJob* job = nullptr);

    /** Brings the library up to date with the patch folders on a job thread of its own (see
        MDL_Manager::updateFromPatchFolders): patches added, changed or removed since the library was
        built are listed without a manual refresh, and the listeners hear libraryUpdated. A request
        while one runs makes it run once more afterwards. Message thread. */
    void updateLibraryInBackground();

    /** True from a request for a background update (the one construction makes included) until it
        has ended. Message thread. */
    bool isUpdatingLibrary() const;

    /** How many files the running background update has looked at so far. Message thread. */
    int getNumFilesLookedAt() const;

    /** Ends a running background update, waits for it and stores what it had listed (see
        MDL_Manager::keepInterruptedListing). Any thread but that job's own. */
    void stopLibraryUpdate();

    /** A task run before every listing of the patch folders (each background update and each
        rescan), on the listing's thread, with its job when it has one: a product finishes there
        what a crash or a kill left half done (InterruptedChangeRecovery), so no listing shows it.
        Message thread. */
    void setRecoveryTask (std::function<void (halvane::BackgroundJob*)> task) { recoveryTask = std::move (task); }

    /** Where problems the user must hear of go (a damaged library file, one that cannot be
        written). Problems found before a handler was set, while the manager was being built, are
        handed to it when it is set. Message thread. */
    void setProblemHandler (MDL_Manager::ProblemReporter handler);

    /** Built-in patch folders beyond the factory and user ones; none here. */
    virtual juce::Array<juce::File> getExtraDirectories() const { return {}; }

    /** One of the browsers' five icons (PatchIcons::Index). Rendered on first use rather than at
        construction, because hosts may build the processor off the message thread and drawables are
        components. Message thread. */
    const juce::Image& getIcon (int index);

    /** Renders the five icons; called by the first getIcon(). */
    virtual void createIcons();

    /** The audition player (a note after each file load while audition is on). */
    AuditionProcessor& getAudition() noexcept { return audition; }

    /** The program-change slots' loader, bound to the current browser properties. */
    ProgramChangeProcessor& getProgramChange() noexcept { return programChange; }

    /** Audio thread: adds the audition's events of this block to `midi` (see AuditionProcessor). */
    void processAuditionMidi (juce::MidiBuffer& midi, int numSamples, double sampleRate) noexcept
    {
        audition.processMidi (midi, numSamples, sampleRate);
    }

    /** Asks the library to select the entry with this path, which loads it. */
    void selectPatchInLibrary (const juce::String& path);

    /** MDL_Manager::Listener: an entry became selected, so its file is loaded; a file that cannot
        be loaded is reported (see reportUnloadablePatch). */
    void libraryEntryChanged (juce::ValueTree& entry) override;

    /** MDL_Manager::Listener: with no entry selected yet (the patch was loaded before its entry was
        listed), the current patch's entry is marked selected, outside the undo history. */
    void libraryUpdated() override;

    const juce::Array<juce::File>& getDirectoryList() const noexcept { return directoryList; }
    /** The list the directory menu edits in place (factory, user, then extra folders); the library
        scans it and getGuiProperties() stores it. Message thread. */
    juce::Array<juce::File>& getDirectoryList() noexcept { return directoryList; }
    MDL_Manager* getLibrary() const noexcept { return library.get(); }
    const Folders& getFolders() const noexcept { return folders; }

    /** True for a file in the factory data, which is never written, renamed or moved to the trash. */
    bool isFactoryFile (const juce::File& file) const { return factoryFolders.contains (file); }

    /** The factory folder's "Init.xml". */
    juce::File getInitPatchFile() const { return folders.factory.getChildFile ("Init.xml"); }

    /** True when the folder exists, creating it first when it is the user patch folder: a fresh
        install has none until the first save or import needs it. Any other missing folder is not
        made (one the user chose and that has gone stays an error). Message thread. */
    bool prepareFolderForWriting (const juce::File& folder) const;

    /** The common load step: reports the start, applies the parameter data (not during an undo or
        redo), replaces the current patch and reports the end. `replacedCharacters` are those the
        read of the patch's file replaced (PatchFile::ReadResult), for the load's report. */
    void applyPatchTree (juce::ValueTree& patch, const juce::String& path, int replacedCharacters = 0);

    /** Replaces the current patch in place and announces the end of the load. */
    void setCurrentPatchTree (const juce::ValueTree& patch);

    /** Sets one parameter of the parameter tree from a patch: unknown ids, locked parameters and those
        that may not be restored from a patch are skipped; a value equal to the stored one is only
        announced again to the parameter's listeners and the host. A value readStoredValue() cannot
        read gives the parameter its default and is named in the load's report: no NaN or infinity
        ever reaches a parameter, its tree or a saved state from a patch. */
    void setParameterValue (const juce::String& id, const juce::var& storedValue);

    /** The report of the load that ran last (or is running). */
    const LoadReport& getLastLoadReport() const noexcept { return loadReport; }

    /** True on this thread while a patch or a host state sets a parameter: links between parameters
        leave such changes alone, so a restored value is never overridden. */
    static bool isSettingParameterFromPatch() noexcept;

    /** Marks this thread as setting parameters from a patch while it lives (for values a product
        applies itself, not through setParameterFromPatch). */
    struct ScopedSettingFromPatch
    {
        ScopedSettingFromPatch() noexcept;
        ~ScopedSettingFromPatch() noexcept;
        JUCE_DECLARE_NON_COPYABLE (ScopedSettingFromPatch)
    };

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

    /** Held by every load and save, so a host thread's state restore never interleaves with a
        load on the message thread. Re-entrant. */
    juce::CriticalSection& getLoadLock() noexcept { return loadLock; }

    /** Names a parameter in the load's report as set to its default (for values a product reads itself). */
    void reportReplacedValue (const juce::RangedAudioParameter& parameter);

    /** Names a part of the patch the load left out because the instrument cannot use it. */
    void reportUnusedPart (const juce::String& description);

    /** Tells the user, through the problem handler, that the patch file chosen in the library
        could not be loaded and why. A listing reads only what the library shows of each file, so a
        patch damaged inside its parameters is listed, and choosing it must not fail in silence. */
    void reportUnloadablePatch (const juce::String& path);

    /** Adds what PatchFile::limitMetadata cut from a part of the patch to the load's report. */
    void reportCutTexts (const juce::StringArray& descriptions);

    /** Adds characters that reading a patch's file replaced with U+FFFD to the load's report. */
    void reportReplacedCharacters (int count) { loadReport.replacedCharacters += juce::jmax (0, count); }

    /** Sets a parameter of any tree by the rules of setParameterValue, adding to the load's report. */
    void setParameterFromPatch (juce::AudioProcessorValueTreeState& tree, const juce::String& id, const juce::var& storedValue);

    /** Runs `apply` as a load of its own (a part of a patch brought in without loading the patch): what
        it left out, cut or replaced is told to the listeners as a whole load's is; inside a load it
        adds to that load's report. Message thread. */
    void applyAsReportedLoad (const juce::String& patchName, const std::function<void()>& apply);

private:
    /** Starts the first background update when the message loop first runs. */
    struct LibraryUpdateStarter : public juce::AsyncUpdater
    {
        std::function<void()> start;
        void handleAsyncUpdate() override { start(); }
    };

    void handleAsyncUpdate() override;
    void installProgramChangeLoader();
    void replaceVanishedFactoryFolder();
    void reportProblem (const juce::String& title, const juce::String& message);

    juce::AudioProcessorValueTreeState& parameterTree;
    InstrumentIdentity identity;
    juce::File propsFile;
    Folders folders;
    FactoryFolders factoryFolders;
    juce::Array<juce::File> directoryList;
    std::function<bool (juce::File)> scanFilter;
    // Held by every rescan and background listing: two of them never list into the library at once.
    halvane::JobTurn libraryTurn;
    std::shared_ptr<juce::ValueTree> browserProperties;
    std::shared_ptr<juce::ValueTree> perInstanceState;
    halvane::ValueTreeListener perInstanceFollower;
    AuditionProcessor audition;
    ProgramChangeProcessor programChange { nullptr };
    std::array<juce::Image, PatchIcons::numIcons> icons;
    std::unique_ptr<MDL_Manager> library;
    juce::CriticalSection loadLock; // serialises loads and saves of a host thread with the message thread
    bool ignoreLibrarySelection = false;
    LoadReport loadReport;
    int loadDepth = 0; // loads inside a load (none today) add to the outer one's report
    juce::ListenerList<Listener> listeners;
    juce::ValueTree currentPatch;
    juce::File currentPatchFile;
    juce::String lastSaveProblem;
    MDL_Manager::ProblemReporter problemHandler;
    std::vector<std::pair<juce::String, juce::String>> unreportedProblems;
    std::function<void (halvane::BackgroundJob*)> recoveryTask;
    bool libraryUpdateAgain = false;
    // Last: ended before anything the job uses goes.
    LibraryUpdateStarter libraryUpdateStarter;
    halvane::BackgroundJob libraryJob;

    JUCE_DECLARE_NON_COPYABLE (PatchManager)
};
} // namespace halvane::ptb
