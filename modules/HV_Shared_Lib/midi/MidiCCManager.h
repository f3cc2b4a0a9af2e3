#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace halvane
{
/** MIDI controller learning and mapping. The live map is a value tree "MIDICC" whose "MAPPING"
    children bind a parameter "id" to a controller "cc"; only the message thread edits it. After each
    edit the manager publishes an immutable snapshot (controller to resolved parameters) that the audio
    thread reads, so the audio thread never touches the tree, never allocates and never logs. Learned
    controllers travel from the audio thread through a lock-free single-producer queue of controller
    numbers, drained by a message-thread timer. */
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

    static const juce::Identifier mapType, mappingType, instrumentProperty, learnProperty, paramProperty,
        nameProperty, idProperty, ccProperty;

    /** Message thread. The undo manager is the parameter tree's (may be null). */
    MidiCCManager (juce::AudioProcessorValueTreeState& state, const juce::String& initialLearnParameter);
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

    /** One resolved mapping as the audio thread sees it. */
    struct Target
    {
        int cc = 0;
        int kind = 0; // 0 = one parameter; products define their own kinds
        std::array<juce::RangedAudioParameter*, 2> parameters {};
    };

protected:
    /** The targets a mapped id drives (none for an unknown id). Message thread. */
    virtual std::vector<Target> resolveMappedId (const juce::String& id, int cc) const;

    /** The key a parameter id is stored under in the map (products map copies of one parameter to
        one key). Message thread. */
    virtual juce::String getMappingKey (const juce::String& parameterId) const { return parameterId; }

    /** Applies one controller value to a target; returns false to stop handling this message.
        Audio thread, allocation-free. */
    virtual bool applyTarget (const Target& target, int value) noexcept;

    static void setAndAnnounce (juce::RangedAudioParameter& parameter, float normalised) noexcept;

    /** Rebuilds and publishes the audio thread's snapshot; call after anything resolveMappedId reads
        changes (the active layer, offset editing). Message thread. */
    void publishSnapshot();

    juce::AudioProcessorValueTreeState& valueTreeState;

private:
    static constexpr int maxTargetsPerSnapshot = 2048;
    static constexpr int learnQueueSize = 1024;

    /** Built on the message thread, read only by the audio thread. */
    struct Snapshot
    {
        std::array<Target, maxTargetsPerSnapshot> targets {};
        int numTargets = 0;
    };

    void timerCallback() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void learnModeChanged (bool learning);
    void beginTransaction();
    juce::ValueTree findMapping (const juce::String& parameterId) const;
    void freeRetiredSnapshots();

    juce::UndoManager* undoManager = nullptr;
    juce::ValueTree mappingTree { mapType };
    std::atomic<bool> learnActive { false };
    juce::ListenerList<Listener> listeners;

    juce::AbstractFifo learnFifo { learnQueueSize };
    std::array<int, learnQueueSize> learnControllers {};

    std::unique_ptr<Snapshot> ownedSnapshot;
    std::atomic<Snapshot*> snapshot { nullptr };
    std::atomic<int> snapshotReaders { 0 };
    std::vector<std::unique_ptr<Snapshot>> retiredSnapshots;

    JUCE_DECLARE_NON_COPYABLE (MidiCCManager)
};
} // namespace halvane
