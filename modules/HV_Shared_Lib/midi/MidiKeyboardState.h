#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace halvane
{
/** Which notes are held on which MIDI channel, shared by the processor and the on-screen keyboard.
    The keyboard plays notes into it (queued for the audio thread to inject into the next block) and
    listens to it to draw held keys.

    Behaves like juce::MidiKeyboardState, with two differences: every operation is virtual and the
    operations call each other through virtual dispatch, and a repeated note-on for a note already
    held on the same channel is not reported again.

    Threads: noteOn, noteOff, the queries and listener registration run on the message thread;
    processNextMidiBuffer runs on the audio thread, which never waits for the lock: when the message
    thread holds it, that block's events are not tracked and the queued notes wait for the next block.
    Listeners are called with the lock held, on the thread that caused the change, and must not block. */
class MidiKeyboardState
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void handleNoteOn (MidiKeyboardState* source, int midiChannel, int midiNoteNumber, float velocity) = 0;
        virtual void handleNoteOff (MidiKeyboardState* source, int midiChannel, int midiNoteNumber, float velocity) = 0;
    };

    /** Queued events older than this, relative to a newer one, are dropped. */
    static constexpr juce::uint32 maxQueuedEventAgeMs = 500;

    MidiKeyboardState();
    virtual ~MidiKeyboardState();

    /** Message thread. Queues a note-on and reports it (unless already held). */
    virtual void noteOn (int midiChannel, int midiNoteNumber, float velocity);

    /** Message thread. Queues a note-off and reports it, only for a held note. */
    virtual void noteOff (int midiChannel, int midiNoteNumber, float velocity);

    /** Tracks one incoming message: note-on, note-off and all-notes-off (controller 123). */
    virtual void processNextMidiEvent (const juce::MidiMessage& message);

    /** Audio thread: tracks every event of the buffer, then (when asked) injects the queued notes,
        spread over [startSample, startSample + numSamples), and empties the queue. */
    virtual void processNextMidiBuffer (juce::MidiBuffer& buffer, int startSample, int numSamples, bool injectIndirectEvents);

    virtual void noteOnInternal (int midiChannel, int midiNoteNumber, float velocity);
    virtual void noteOffInternal (int midiChannel, int midiNoteNumber, float velocity);

    /** Any thread (atomic reads). Out-of-range notes or channels give false. */
    bool isNoteOn (int midiChannel, int midiNoteNumber) const noexcept;
    bool isNoteOnForChannels (int midiChannelMask, int midiNoteNumber) const noexcept;

    /** Message thread. A listener is held once. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Test helper: the stamp source; the framework's millisecond counter by default. */
    void setClockForTesting (std::function<juce::uint32()> clock) { clockForTesting = std::move (clock); }

private:
    juce::uint32 now() const { return clockForTesting ? clockForTesting() : juce::Time::getMillisecondCounter(); }
    void queueEvent (const juce::MidiMessage& message);

    juce::CriticalSection lock;
    std::array<std::atomic<juce::uint16>, 128> noteStates {};
    juce::MidiBuffer eventsToAdd;
    juce::ListenerList<Listener> listeners;
    std::function<juce::uint32()> clockForTesting;

    JUCE_DECLARE_NON_COPYABLE (MidiKeyboardState)
};
} // namespace halvane
