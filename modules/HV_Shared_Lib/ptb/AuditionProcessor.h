#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace halvane::ptb
{
/** Plays a short test note after each patch load while audition is on, so the user hears every
    patch while browsing. The note enters the instrument through the processor's MIDI input, like a
    note from the host: on MIDI channel 1, velocity 0.5 (byte 64), released after getNoteLengthMs().

    The note-off is counted in samples on the audio thread, so the note lasts exactly its length in
    the rendered audio whatever the block size or the message thread's timing.

    Threads: setActive, setNote, play and stop on the message thread; processMidi on the audio
    thread. They meet through atomics only: a command word the message thread writes and the audio
    thread takes once per block (the last command written wins). */
class AuditionProcessor
{
public:
    static constexpr int defaultNote = 60;
    static constexpr int midiChannel = 1;
    static constexpr float velocity = 0.5f;

    AuditionProcessor() = default;
    virtual ~AuditionProcessor() = default;

    /** Message thread. Turning audition off releases a sounding note. */
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active.load(); }

    /** Message thread. A sounding note is released first; the next play() uses the new note. */
    void setNote (int midiNoteNumber);
    int getNote() const noexcept { return note.load(); }

    /** Message thread. Releases a note still sounding and starts the note again from the next
        block. Called by the patch manager after a load while audition is on. */
    void play();

    /** Message thread. Releases the sounding note in the next block. */
    void stop();

    /** True from play() until the note-off has been delivered. Any thread. */
    bool isSounding() const noexcept;

    /** Length of the note, milliseconds. */
    virtual double getNoteLengthMs() const { return 1000.0; }

    /** Message thread. How long after the first block following play() the note-on comes, in
        milliseconds (0 by default: at that block's first sample). An instrument whose layers fade
        out and reset after a load sets it past that reset, so the reset never cuts the note. */
    void setStartDelayMs (double delayMs) { startDelayMs = juce::jmax (0, juce::roundToInt (delayMs)); }

    /** Audio thread: adds this block's audition events to `buffer` (the note-on at the block's
        start plus the start delay, the note-off exactly the note's length later). Never allocates
        when the buffer has room for two more events; never locks. */
    void processMidi (juce::MidiBuffer& buffer, int numSamples, double sampleRate) noexcept;

private:
    enum Command : juce::uint32
    {
        noCommand = 0,
        playCommand = 1,
        stopCommand = 2
    };

    /** Command word: sequence number << 16 | command << 8 | note. */
    void post (Command command, int noteNumber);

    std::atomic<bool> active { false };
    std::atomic<int> note { defaultNote };
    std::atomic<juce::uint32> commandWord { 0 };
    std::atomic<int> noteLengthMs { 1000 };
    std::atomic<int> startDelayMs { 0 };
    std::atomic<juce::uint32> consumedSequence { 0 }; // written by the audio thread
    std::atomic<bool> audioSounding { false };
    juce::uint32 sequence = 0; // message thread only

    // Audio thread only.
    int soundingNote = -1;
    juce::int64 samplesUntilOn = -1; // -1: the note-on has been sent (or nothing waits)
    juce::int64 samplesUntilOff = 0;

    JUCE_DECLARE_NON_COPYABLE (AuditionProcessor)
};
} // namespace halvane::ptb
