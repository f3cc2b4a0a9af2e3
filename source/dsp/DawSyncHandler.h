#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>
#include <vector>

namespace osmira::dsp
{
/** Holds the host tempo of one instance and hands it to everything that follows the tempo.

    The audio thread feeds it from the play head once per block (processPlayHead) and calls the
    listeners there. The message thread may add and remove listeners at any time, also while the
    audio thread is notifying: the list is published as an immutable snapshot, and a removal waits
    until no notification still walks an older snapshot, so a removed listener is never called after
    removeListener returns (unless it removes itself from inside its own tempoChanged).

    Tempi from outside (host, saved state, editor) are accepted only when finite and within
    1..999 BPM; anything else keeps the current tempo.
*/
class DawSyncHandler
{
public:
    static constexpr double defaultTempo = 120.0;
    static constexpr double minimumTempo = 1.0;
    static constexpr double maximumTempo = 999.0;

    /** Base of every tempo-synced part. tempoChanged runs on the audio thread and must not block. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Called with the new tempo in BPM (after `tempo` has been stored). Audio thread. */
        virtual void tempoChanged (double bpm) { juce::ignoreUnused (bpm); }

        /** The last tempo handed to this listener (also set on registration). Any thread. */
        std::atomic<double> tempo { defaultTempo };

        /** Incremented by addListener when the listener was not registered yet, decremented on removal. */
        int registrationCount = 0;
    };

    DawSyncHandler();
    ~DawSyncHandler();

    /** Sets the tempo. Changes within the double tolerance are ignored, as are tempi that are not finite
        or lie outside 1..999 BPM. With sendNotificationSync the listeners are told at once on the calling
        thread (the audio thread for the host tempo); otherwise the change is announced at the next
        processPlayHead that has a play head. Any thread. */
    void setTempo (double bpm, juce::NotificationType notification);

    /** The current tempo in BPM. Any thread. */
    double getTempo() const noexcept { return tempo.load(); }

    /** Registers a listener once and stores the current tempo in its `tempo` field (no tempoChanged
        call). Message thread (constructors of listeners); never blocks the audio thread. */
    void addListener (Listener* listener);

    /** Unregisters a listener; after return it is no longer called. Message thread. */
    void removeListener (Listener* listener);

    /** Audio thread, once per block: takes the play head's tempo (synchronous notification) and then
        announces a pending asynchronous change. Without a play head nothing happens. */
    void processPlayHead (juce::AudioPlayHead* playHead);

    /** Stores the tempo in every listener and calls its tempoChanged, in registration order. Normally
        the audio thread. */
    void notifyListeners();

    /** The host-state part: a tree "dawSyncHandler" with the double property "tempo". Message thread. */
    juce::ValueTree getState() const;

    /** Restores the tempo from the "dawSyncHandler" child of state (or from state itself when it has that
        type), announced asynchronously. A missing or invalid tempo keeps the current one. Message thread. */
    void setState (const juce::ValueTree& state);

    bool isTempoChangePending() const noexcept { return tempoChangePending.load() != 0; }
    int getNumListeners() const noexcept;

private:
    using Snapshot = std::vector<Listener*>;

    void publish (std::unique_ptr<Snapshot> next);

    std::atomic<double> tempo { defaultTempo };
    std::atomic<int32_t> tempoChangePending { 0 };

    // Readers (notifications) count themselves in before loading the snapshot pointer.
    std::atomic<const Snapshot*> listeners { nullptr };
    mutable std::atomic<int> activeReaders { 0 };

    juce::CriticalSection writerLock; // serialises message-thread writers; never taken by the audio thread
    std::unique_ptr<const Snapshot> currentSnapshot;
    std::vector<std::unique_ptr<const Snapshot>> retiredSnapshots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DawSyncHandler)
};
} // namespace osmira::dsp
