#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "HV_Shared_Lib/parameters/ProcessorParameterBase.h"

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace halvane
{
/** MIDI controller learning and mapping. The live map is a value tree "MIDICC" whose "MAPPING"
    children bind a parameter "id" to a controller "cc"; only the message thread edits it. After each
    edit the manager publishes an immutable snapshot (controller to resolved parameters) that the audio
    thread reads, so the audio thread never touches the tree, never allocates and never logs. Learned
    controllers travel from the audio thread through a lock-free single-producer queue of controller
    numbers, drained by a message-thread timer. A locked parameter is not moved by controllers.

    A mapped id that names no parameter may name a registered callback instead. Its calls run on the
    message thread: the audio thread only puts the callback's index and the value into a fixed ring of
    callbackRingSize slots (one always stays free, so at most callbackRingSize - 1 calls wait and
    further ones are dropped), which a message-thread timer empties while any callback is registered.

    Stored maps are ".hvcc" files in the map folder (see MidiMapFile); "CCLayouts" lists the valid
    ones, and a map can be chosen from that list, saved as a file or imported from elsewhere. */
class MidiCCManager : private juce::Timer,
                      private juce::ValueTree::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void midiLearnModeChanged (bool learning) = 0;
        virtual void midiLearnParameterChanged (juce::String /*parameterId*/) {}
        virtual void midiCCChanged (juce::String /*parameterId*/, int /*cc*/) {}
        virtual void midiCCAssigned (juce::String /*parameterId*/, int /*cc*/) {}
        virtual void midiCCRemoved (juce::String /*parameterId*/) {}
    };

    static const juce::Identifier mapType, mappingType, layoutsType, instrumentProperty, learnProperty,
        paramProperty, nameProperty, idProperty, ccProperty;

    /** The "instrument" of every map this system writes and the only one a map file may carry. */
    static const juce::String instrumentName;

    /** The error texts of importMappingFile. */
    static const juce::String invalidFileText, importFailedText;

    /** Message thread. The undo manager is the parameter tree's (may be null). The stored maps are
        listed from `mapFolder` (none when it is empty). */
    MidiCCManager (juce::AudioProcessorValueTreeState& state, const juce::String& initialLearnParameter,
                   const juce::File& mapFolder = {});
    ~MidiCCManager() override;

    // Message thread.
    virtual void learnController (int cc);
    virtual void removeMapping (const juce::String& parameterId);
    virtual void clearMappings();
    virtual int getMappedController (const juce::String& parameterId) const;
    virtual void resetLearnState (const juce::String& parameterId);
    void setLearnEnabled (bool shouldLearn);
    void setLearnParameter (const juce::String& parameterId);
    bool isLearnParameter (const juce::String& parameterId) const;
    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    juce::ValueTree& getMappingTree() noexcept { return mappingTree; }
    const juce::ValueTree& getMappingTree() const noexcept { return mappingTree; }

    /** Replaces the live map by a copy of `map` (a "MIDICC" tree), outside learn mode. Message thread. */
    void replaceMappingTree (const juce::ValueTree& map);

    //==============================================================================
    // Stored maps. Message thread.

    /** The "CCLayouts" tree: one copy of each valid map file of the map folder, in list order. */
    const juce::ValueTree& getCCLayouts() const noexcept { return ccLayouts; }
    const juce::File& getMidiMapFolder() const noexcept { return midiMapFolder; }

    /** The valid map in a ".hvcc" file of this instrument, or an invalid tree. */
    juce::ValueTree readMappingFile (const juce::File& file) const;

    /** Rebuilds "CCLayouts" from the map folder; the map files it cannot use are kept, with the
        reason, for the list to name. */
    void rescanMappingFiles();

    /** A file of the map folder that the last rescan left out of "CCLayouts". */
    struct SkippedMapFile
    {
        juce::File file;
        juce::String reason;
    };

    const std::vector<SkippedMapFile>& getSkippedMapFiles() const noexcept { return skippedMapFiles; }

    /** Makes the mappings of the listed map at `index` the live mappings, as one undoable step; the
        live map takes its name and keeps its learn state. An index outside the list does nothing. */
    void loadMappingFromList (int index);

    /** Saves the live map under `target` (".hvcc" is added when missing) and renames the live map
        after the file. The old file stays intact when the write fails, and the failure is returned. */
    juce::Result saveMappingAs (const juce::File& target);

    /** Copies a map file into the map folder (the original stays where it is) and rescans. A map of
        the same name already in the folder is never replaced: the copy gets a free name, unless the
        two files are identical. Returns an empty text on success, else invalidFileText or
        importFailedText. */
    juce::String importMappingFile (const juce::File& source);

    /** Audio thread, once per sub-block, before the controllers are applied: captures controller
        numbers while learning. */
    virtual void processMidi (const juce::MidiBuffer& midi) noexcept;

    /** Audio thread: applies one controller message to every parameter mapped to that controller (the
        channel plays no part). Allocation-free; ids that name no parameter were dropped when the
        snapshot was built. */
    virtual void handleControllerMessage (int channel, int controller, int value) noexcept;

    /** Any thread. */
    bool isLearning() const noexcept { return learnActive.load(); }

    /** The normalised value a controller value (0..127) gives a parameter with this range: two-state
        ranges switch above 63, ranges symmetric about zero give exactly 0.5 at 64. Any thread. */
    static float normalisedValueForController (const juce::NormalisableRange<float>& range, int value) noexcept;

    /** Drains the learn queue now (the timer does this every millisecond while learning). Message thread. */
    void drainLearnQueue();

    static constexpr int callbackRingSize = 8192;

    /** Enters a target for a mapped id that names no parameter: a controller moving it calls `callback`
        with the value / 127, later, on the message thread. A second registration of an id is ignored
        (the first one stays). Message thread. */
    void registerParameterCallback (const juce::String& id, std::function<void (float)> callback);

    /** Runs the callback calls waiting now, oldest first; calls queued meanwhile wait for the next run
        (a timer runs this while any callback is registered); true when any ran. Message thread. */
    bool runPendingCallbacks();

    /** One resolved mapping as the audio thread sees it. */
    struct Target
    {
        int cc = 0;
        int kind = 0; // 0 = one parameter; products define their own kinds
        std::array<juce::RangedAudioParameter*, 2> parameters {};
        std::array<const ProcessorParameterBase*, 2> lockFlags {}; // filled when the snapshot is built
        int callbackIndex = -1; // a registered callback in place of parameters
    };

protected:
    /** The targets a mapped id drives (none for an unknown id). Message thread. */
    virtual std::vector<Target> resolveMappedId (const juce::String& id, int cc) const;

    /** The key a parameter id is stored under in the map (products map copies of one parameter to
        one key). Message thread. */
    virtual juce::String getMappingKey (const juce::String& parameterId) const { return parameterId; }

    /** The ids under which a change of the mapping stored under `storedId` is announced to the
        listeners (products announce every copy of a parameter). Message thread. */
    virtual juce::StringArray getAnnouncedIds (const juce::String& storedId) const { return { storedId }; }

    /** Applies one controller value to a target; returns false to stop handling this message.
        Audio thread, allocation-free. */
    virtual bool applyTarget (const Target& target, int value) noexcept;

    /** Sets the target's parameter at `index` and tells its listeners and the host, unless the
        parameter is locked. Audio thread, allocation-free. */
    static void setAndAnnounce (const Target& target, size_t index, float normalised) noexcept;

    /** Rebuilds and publishes the audio thread's snapshot; call after anything resolveMappedId reads
        changes (the active layer, offset editing). Message thread. */
    void publishSnapshot();

    juce::AudioProcessorValueTreeState& valueTreeState;

private:
    static constexpr int maxTargetsPerSnapshot = 2048;
    static constexpr int learnQueueSize = 1024;
    // The callback ring is emptied every 10 ms for a second after a call came through, every 100 ms
    // otherwise: a controller press reaches its button within a tenth of a second, and an instance
    // that receives none wakes its message thread ten times a second, not a hundred.
    static constexpr int callbackPollMilliseconds = 10;
    static constexpr int callbackRestingMilliseconds = 100;
    static constexpr juce::uint32 callbackActiveHoldMilliseconds = 1000;

    /** Built on the message thread, read only by the audio thread. */
    struct Snapshot
    {
        std::array<Target, maxTargetsPerSnapshot> targets {};
        int numTargets = 0;
    };

    /** One call of a callback target waiting in the ring. */
    struct PendingCallback
    {
        int callbackIndex = -1;
        float value = 0.0f;
    };

    /** Empties the callback ring on the message thread. */
    struct CallbackPump : private juce::Timer
    {
        explicit CallbackPump (MidiCCManager& m) : manager (m) {}
        ~CallbackPump() override { stopTimer(); }
        void start()
        {
            if (! isTimerRunning())
                startTimer (callbackRestingMilliseconds);
        }

        void timerCallback() override
        {
            const auto now = juce::Time::getMillisecondCounter();

            if (manager.runPendingCallbacks())
                lastCall = now;

            const auto interval = lastCall != 0 && now - lastCall < callbackActiveHoldMilliseconds ? callbackPollMilliseconds
                                                                                                   : callbackRestingMilliseconds;
            if (interval != getTimerInterval())
                startTimer (interval);
        }

        MidiCCManager& manager;
        juce::uint32 lastCall = 0;
    };

    void timerCallback() override;
    int findParameterCallback (const juce::String& id) const;
    void queueCallback (int callbackIndex, int value) noexcept;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void learnModeChanged (bool learning);
    void beginTransaction();
    juce::ValueTree findMapping (const juce::String& parameterId) const;
    void freeRetiredSnapshots();
    void announceAssigned (const juce::String& storedId, int cc);
    void announceChanged (const juce::String& storedId, int cc);
    void announceRemoved (const juce::String& storedId);

    juce::UndoManager* undoManager = nullptr;
    juce::File midiMapFolder;
    juce::ValueTree ccLayouts { layoutsType };
    std::vector<SkippedMapFile> skippedMapFiles;
    juce::ValueTree mappingTree { mapType };
    bool publishingDeferred = false; // while one operation rewrites many mappings
    std::atomic<bool> learnActive { false };
    juce::ListenerList<Listener> listeners;

    juce::AbstractFifo learnFifo { learnQueueSize };
    std::array<int, learnQueueSize> learnControllers {};

    std::unique_ptr<Snapshot> ownedSnapshot;
    std::atomic<Snapshot*> snapshot { nullptr };
    std::atomic<int> snapshotReaders { 0 };
    std::vector<std::unique_ptr<Snapshot>> retiredSnapshots;

    // In registration order; a deque keeps a running callback in place when it registers another.
    std::deque<std::pair<juce::String, std::function<void (float)>>> parameterCallbacks;
    juce::AbstractFifo callbackFifo { callbackRingSize };
    std::array<PendingCallback, callbackRingSize> callbackSlots {};
    CallbackPump callbackPump { *this };

    JUCE_DECLARE_NON_COPYABLE (MidiCCManager)
};
} // namespace halvane
