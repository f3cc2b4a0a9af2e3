#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace halvane::varn::qlt
{
/** The tempo mode of a tempo-syncable time: following the host tempo or running at a fixed 120 BPM,
    the tempo that results, and listeners told when it changes. Also writes note lengths as musical
    fractions ("1/4", "1/8T", "1/4D", "1 1/2", "2/1").

    setSynced and setHostTempo may run on the audio thread and the message thread; the state is atomic.
    The listener list is the framework's (safe against removal during notification, not locked).
*/
class TimeUnit
{
public:
    static constexpr double freeTempo = 120.0;
    static constexpr double minimumHostTempo = 1.0;
    static constexpr double maximumHostTempo = 999.0;
    static constexpr int syncedUnitCode = 1;
    static constexpr int freeUnitCode = 2;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void timeUnitTempoChanged (float effectiveTempo) = 0;
    };

    TimeUnit() = default;
    virtual ~TimeUnit() = default;

    /** Writes the musical text of a length in whole notes (1.0 = four beats) into destination: at most
        maximumLength characters and a terminating zero (destination holds maximumLength + 1). Returns the
        characters written including the terminator. Pure apart from the destination; any thread. */
    virtual int toString (char* destination, double wholeNotes, int maximumLength) const;

    void setUnitCode (int code) noexcept;
    int getUnitCode() const noexcept { return atomicUnitCode.load(); }

    /** Follows the host tempo (true) or runs at 120 BPM (false); tells the listeners the tempo. */
    void setSynced (bool shouldBeSynced);
    bool isSynced() const noexcept { return synced.load(); }

    /** The host's tempo; becomes the effective tempo while synced. Tells the listeners. A tempo that is
        not finite or outside 1..999 BPM is ignored. */
    void setHostTempo (double bpm);
    double getHostTempo() const noexcept { return hostTempo.load(); }

    /** The effective tempo in BPM. Any thread. */
    double getTempo() const noexcept { return tempo.load(); }

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

private:
    void notify();

    std::atomic<bool> synced { false };
    std::atomic<int> atomicUnitCode { freeUnitCode };
    std::atomic<double> tempo { freeTempo };
    std::atomic<double> hostTempo { freeTempo };
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (TimeUnit)
};
} // namespace halvane::varn::qlt
