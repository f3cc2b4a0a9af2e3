#pragma once

#include "synth/GeneratedNoteTracker.h"
#include "synth/HeldNote.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace osmira::midi
{
/** One layer's chord generator. While on, every played note-on becomes a chord of one of 18 types
    built on that key, sent at once or strummed upwards or downwards in time; the key's note-off
    releases the chord. Each played key is tracked by note and channel, so the same key held on two
    channels (MPE) keeps two chords and each is released on its own channel. Chord notes outside the
    MIDI range are left out. Every generated note event is recorded with the key behind it.
    Audio thread only; nothing allocates after prepare(). */
class Chords
{
public:
    enum class Position
    {
        preArp = 0, // chords first: the arpeggiator plays the chord notes
        postArp = 1 // arpeggiator first: every arpeggiated note becomes a chord
    };

    /** The chord parameters of its layer, read once per slice; the layer fills it from the parameter
        model ("ChordsEnable", "ChordsMode", "ChordsStrum", "ChordsPosition", and "ArpEnable"). */
    struct Settings
    {
        bool enabled = false;
        int chordType = 0; // 0 "Major" .. 17 "Octave"; any other value plays the key alone
        int strumMs = 0;   // -100..100 ms between chord notes; negative strums from the top note down
        int position = 0;  // Position
        bool arpEnabled = false;
    };

    static constexpr int numChordTypes = 18;
    static constexpr int maxChordNotes = 7;
    static constexpr int maxPendingNotes = 1024;
    static constexpr int recordCapacity = 1024;

    /** The chord notes sent so far for one played key (note and channel). */
    struct KeyRecord
    {
        std::array<int, maxChordNotes> notes{};
        int count = 0; // 0 = the key has no chord sounding
        HeldNote source;
    };

    Chords();

    /** Message thread, never while process() runs: stores the rate, sizes the scratch MIDI storage
        and resets. */
    void prepare (double sampleRate, int maxBlockSize);

    /** Drops every pending strummed note and forgets the chord notes of every key (the layer releases
        the sounding voices itself). */
    void reset() noexcept;

    /** Rewrites the slice's events in place (positions 0 .. numSamples - 1). The buffer handed in
        must have at least getRequiredMidiBufferBytes() bytes of storage (the output is built in the
        scratch buffer and the two are swapped). */
    void process (juce::MidiBuffer& midi, int numSamples, const Settings& settings) noexcept;

    static int getRequiredMidiBufferBytes (int maxBlockSize) noexcept;

    /** Copies a chord type's intervals (semitones above the key, in the order they are sent when
        strumming upwards) and returns their number; any value outside 0..17 gives the key alone. */
    static int getChordIntervals (int chordType, std::array<int, maxChordNotes>& intervals) noexcept;

    GeneratedNoteTracker<recordCapacity>& getRecords() noexcept { return records; }
    const GeneratedNoteTracker<recordCapacity>& getRecords() const noexcept { return records; }

    const KeyRecord& getKeyRecord (int note, int channel) const noexcept { return keys[(size_t)keyIndex (note, channel)]; }

    /** The played key whose sounding chord holds this note on this channel (first key in note order),
        or nullptr: the layer's fallback when a note event is not in this slice's records. */
    const HeldNote* findKeyPlaying (int note, int channel) const noexcept;

    int getNumPendingNotes() const noexcept { return pendingCount; }

private:
    struct PendingNote
    {
        juce::uint8 velocity = 0;
        int note = 0;
        int time = 0; // samples from the start of the current slice until it is due
        HeldNote source;
    };

    static int keyIndex (int note, int channel) noexcept { return (channel - 1) * 128 + note; }

    void buildChord (int key, int chordType, bool downwards) noexcept;
    void startChord (const juce::uint8* data, int position, int chordType, int strumMs) noexcept;
    void releaseKey (int key, int velocity, int channel, int position) noexcept;
    void emitNote (const PendingNote& pending, int position) noexcept;
    void emitDueNotes (int numSamples) noexcept;
    bool hasAnything() const noexcept;

    double sampleRate = 44100.0;
    GeneratedNoteTracker<recordCapacity> records;
    juce::MidiBuffer scratch;

    std::array<PendingNote, maxPendingNotes> pending{};
    int pendingCount = 0;

    std::array<int, maxChordNotes> chord{};
    int chordSize = 0;

    std::array<KeyRecord, 128 * 16> keys{};
    int keysSounding = 0; // keys with count > 0
};
} // namespace osmira::midi
