#include "synth/Chords.h"
#include "synth/NoteEventBytes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace osmira::midi
{
namespace
{
struct ChordType
{
    int size;
    std::array<int, Chords::maxChordNotes> intervals;
};

// Semitones above the played key, in the order the notes are sent when strumming upwards.
constexpr std::array<ChordType, Chords::numChordTypes> chordTypes{{
    {3, {0, 4, 7}},                 // Major
    {3, {0, 3, 7}},                 // Minor
    {3, {0, 2, 7}},                 // Suspended 2nd
    {3, {0, 5, 7}},                 // Suspended 4th
    {3, {0, 4, 8}},                 // Augmented
    {4, {0, 3, 6, 9}},              // Diminished 7th
    {4, {0, 3, 6, 10}},             // Half-diminished 7th
    {4, {0, 4, 7, 10}},             // Dominant 7th
    {4, {0, 4, 7, 11}},             // Major 7th
    {4, {0, 3, 7, 10}},             // Minor 7th
    {4, {0, 4, 7, 9}},              // Major 6th
    {4, {0, 3, 7, 9}},              // Minor 6th
    {5, {0, 4, 7, 10, 14}},         // Dominant 9th
    {5, {0, 4, 7, 11, 14}},         // Major 9th
    {5, {0, 3, 7, 10, 14}},         // Minor 9th
    {6, {0, 4, 7, 10, 14, 17}},     // 11th
    {7, {0, 4, 7, 10, 14, 17, 21}}, // 13th
    {2, {0, 12}},                   // Octave
}};

// Strum settings beyond the parameter's range are limited so that note times stay in int range.
constexpr int maxStrumMs = 1000;} // namespace

Chords::Chords()
{
    records.clearRecords();
}

void Chords::prepare (double newSampleRate, int maxBlockSize)
{
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
        sampleRate = newSampleRate;

    scratch.ensureSize ((size_t)getRequiredMidiBufferBytes (maxBlockSize));
    reset();
}

void Chords::reset() noexcept
{
    for (auto& key : keys)
        key.count = 0;

    keysSounding = 0;
    pendingCount = 0;
}

int Chords::getRequiredMidiBufferBytes (int maxBlockSize) noexcept
{
    // Room for the slice's own events, every pending note falling due and a full chord release per key.
    return 64 * std::max (1, maxBlockSize) + (maxPendingNotes + 128 * maxChordNotes) * bytesPerNoteEvent;
}

int Chords::getChordIntervals (int chordType, std::array<int, maxChordNotes>& intervals) noexcept
{
    if (chordType < 0 || chordType >= numChordTypes)
    {
        intervals[0] = 0;
        return 1;
    }

    const auto& type = chordTypes[(size_t)chordType];
    std::copy_n (type.intervals.begin(), type.size, intervals.begin());
    return type.size;
}

const HeldNote* Chords::findKeyPlaying (int note, int channel) const noexcept
{
    if (channel < 1 || channel > 16 || keysSounding == 0)
        return nullptr;

    for (int key = 0; key < 128; ++key)
    {
        const auto& record = keys[(size_t)keyIndex (key, channel)];
        const auto end = record.notes.begin() + record.count;

        if (record.count > 0 && std::find (record.notes.begin(), end, note) != end)
            return &record.source;
    }

    return nullptr;
}

bool Chords::hasAnything() const noexcept
{
    return keysSounding > 0 || pendingCount > 0;
}

void Chords::process (juce::MidiBuffer& midi, int numSamples, const Settings& settings) noexcept
{
    records.clearRecords();

    if (!settings.enabled)
    {
        // Switched off: forget every chord (the layer releases the voices); notes pass untouched.
        if (hasAnything())
            reset();

        return;
    }

    scratch.clear();

    // In front of a running arpeggiator the chord is its held notes, so a strum would only delay them.
    const bool feedsArp = settings.arpEnabled && settings.position == (int)Position::preArp;
    const int strumMs = feedsArp ? 0 : std::clamp (settings.strumMs, -maxStrumMs, maxStrumMs);

    for (const auto event : midi)
    {
        const auto* data = event.data;
        const int type = event.numBytes >= 3 ? (data[0] & 0xf0) : 0;

        if (type == 0x90 && data[2] > 0)
            startChord (data, event.samplePosition, settings.chordType, strumMs);
        else if (type == 0x80 || type == 0x90)
            releaseKey (data[1], data[2], (data[0] & 0x0f) + 1, event.samplePosition);
        else
            scratch.addEvent (data, event.numBytes, event.samplePosition);
    }

    emitDueNotes (numSamples);
    midi.swapWith (scratch);
}

void Chords::buildChord (int key, int chordType, bool downwards) noexcept
{
    std::array<int, maxChordNotes> intervals{};
    const int size = getChordIntervals (chordType, intervals);

    // Notes beyond the MIDI range are left out rather than folded into another octave.
    chordSize = 0;

    for (int i = 0; i < size; ++i)
        if (const int note = key + intervals[(size_t)i]; note >= 0 && note <= 127)
            chord[(size_t)chordSize++] = note;

    if (downwards)
        std::reverse (chord.begin(), chord.begin() + chordSize);
}

void Chords::startChord (const juce::uint8* data, int position, int chordType, int strumMs) noexcept
{
    const int key = data[1];
    const int velocity = std::min ((int)data[2], 127);
    const int channel = (data[0] & 0x0f) + 1;
    const HeldNote source{key, (float)velocity / 127.0f, channel};

    // A new press of a key that still sounds ends the old chord at the new note's position.
    releaseKey (key, velocity, channel, position);
    buildChord (key, chordType, strumMs < 0);

    const float spacing = (float)std::abs (strumMs) * (float)sampleRate / 1000.0f;

    for (int i = 0; i < chordSize && pendingCount < maxPendingNotes; ++i)
        pending[(size_t)pendingCount++] = {(juce::uint8)velocity, chord[(size_t)i], position + (int)((float)i * spacing), source};
}

void Chords::releaseKey (int key, int velocity, int channel, int position) noexcept
{
    // Strummed notes that fell due before the release still sound (a chord shorter than a slice is
    // not lost); the ones not yet due are never sent.
    int kept = 0;

    for (int i = 0; i < pendingCount; ++i)
    {
        const auto& entry = pending[(size_t)i];

        if (entry.source.isSameKey (key, channel))
        {
            if (entry.time < position)
                emitNote (entry, entry.time);
        }
        else
        {
            pending[(size_t)kept++] = entry;
        }
    }

    pendingCount = kept;

    auto& record = keys[(size_t)keyIndex (key, channel)];

    if (record.count == 0)
        return;

    for (int i = 0; i < record.count; ++i)
    {
        const int note = record.notes[(size_t)i];
        const juce::uint8 off[3] = {(juce::uint8) (0x80 | channelNibble (channel)), (juce::uint8)note, 0};
        scratch.addEvent (off, 3, position);
        records.getNoteOffRecords().append ({note, (float)velocity / 127.0f, channel, record.source});
    }

    record.count = 0;
    --keysSounding;
}

void Chords::emitNote (const PendingNote& entry, int position) noexcept
{
    auto& record = keys[(size_t)keyIndex (entry.source.note, entry.source.channel)];

    if (record.count == 0)
        ++keysSounding;

    if (record.count < maxChordNotes)
        record.notes[(size_t)record.count++] = entry.note;

    record.source = entry.source;

    const juce::uint8 on[3] = {(juce::uint8) (0x90 | channelNibble (entry.source.channel)), (juce::uint8)entry.note,
                               entry.velocity};
    scratch.addEvent (on, 3, position);
    records.getNoteOnRecords().append ({entry.note, (float)entry.velocity / 127.0f, entry.source.channel, entry.source});
}

void Chords::emitDueNotes (int numSamples) noexcept
{
    int kept = 0;

    for (int i = 0; i < pendingCount; ++i)
    {
        auto entry = pending[(size_t)i];

        if (entry.time >= numSamples)
        {
            entry.time -= numSamples;
            pending[(size_t)kept++] = entry;
        }
        else
        {
            emitNote (entry, entry.time);
        }
    }

    pendingCount = kept;
}
} // namespace osmira::midi
