#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

/** The instance's global tuning reference: the frequency every voice tunes to and the switch of the
    reference tone. The message thread (footer, host restore) changes it; the audio thread hands
    pending changes to the listeners at the start of a block. */
class GlobalTuningProvider
{
public:
    /** Reference frequency followed by the tone switch; passed by value to listeners. */
    struct TuningState
    {
        float frequency = 440.0f;
        bool referenceToneOn = false;

        bool operator== (const TuningState&) const = default;

        std::uint64_t pack() const noexcept;
        static TuningState unpack (std::uint64_t bits) noexcept;
    };

    static constexpr float defaultFrequency = 440.0f;

    /** The sane range of a tuning reference in Hz; values outside are clamped, non-finite ones ignored. */
    static constexpr float minFrequency = 300.0f;
    static constexpr float maxFrequency = 600.0f;

    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Audio thread, at the start of a block; must not block. */
        virtual void tuningChanged (TuningState) {}

        /** The state last handed to this listener (by registration or by a delivered change). Any thread. */
        TuningState getLastState() const noexcept { return TuningState::unpack (lastState.load()); }

        int getRegistrationCount() const noexcept { return registrationCount; }

    private:
        friend class GlobalTuningProvider;
        std::atomic<std::uint64_t> lastState { TuningState().pack() };
        int registrationCount = 0;
    };

    GlobalTuningProvider() = default;
    ~GlobalTuningProvider() = default;

    /** Message thread. Clamps to the sane range; ignores non-finite values and values approximately
        equal to the current frequency (no change is raised then). */
    void setTuning (float frequencyHz);

    /** Message thread. Raises a change only when the switch really changes. */
    void setReferenceToneOn (bool shouldBeOn);

    /** Any thread: the current state, including changes not yet delivered. */
    TuningState getState() const noexcept { return TuningState::unpack (state.load()); }

    /** Message thread. Adds a listener once and stores the current state in its lastState without
        calling it. */
    void addListener (Listener* listener);

    /** Message thread, or from inside a tuningChanged call. After it returns the listener is never
        called again; a running delivery skips it. */
    void removeListener (Listener* listener);

    /** Audio thread, at the start of a block. When a change is pending, clears the flag first (so a
        change made meanwhile is not lost) and hands the current state to every listener. Never
        waits: when the message thread is editing the list right now, the change stays pending for
        the next block. Returns true when the listeners were called. */
    bool deliverPendingChange();

    /** Hands the current state to every listener unconditionally. Message thread (it may wait for
        the list); the audio thread uses deliverPendingChange. */
    void callListeners();

    bool hasPendingChange() const noexcept { return changed.load() != 0; }

private:
    std::atomic<std::uint64_t> state { TuningState().pack() };
    std::atomic<int> changed { 0 };

    // Guards the list; the audio thread only ever try-locks it. Recursive, so a listener may leave
    // from inside its own callback.
    juce::CriticalSection listenerLock;
    juce::Array<Listener*> listeners;
    int deliveryIndex = -1; // position of a running delivery, so removal can keep it in step

    void deliverTo (const TuningState&);

    JUCE_DECLARE_NON_COPYABLE (GlobalTuningProvider)
};
