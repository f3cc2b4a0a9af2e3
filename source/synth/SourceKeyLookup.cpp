/*
 * Leads a generated note event back to the key that was played, by taking the matching record from
 * each generator, last generator first. The note and channel found in one step become the search
 * key of the next, so the order of the two steps decides the result. Records are taken as they are
 * read, so events must be looked up in the order they play.
 */
#include "synth/SourceKeyLookup.h"

#include "synth/Arp.h"
#include "synth/Chords.h"

namespace osmira::midi
{
HeldNote SourceKeyLookup::findSourceKey (Arp& arp, Chords& chords, bool chordsFirst, int note, int channel,
                                         bool isNoteOn) noexcept
{
    HeldNote key{note, 0.0f, channel};

    // Undo the generators in the reverse of the order they ran in.
    if (chordsFirst)
    {
        traceThroughArp (arp, key, isNoteOn);
        traceThroughChords (chords, key, isNoteOn);
    }
    else
    {
        traceThroughChords (chords, key, isNoteOn);
        traceThroughArp (arp, key, isNoteOn);
    }

    return key;
}

void SourceKeyLookup::traceThroughArp (Arp& arp, HeldNote& key, bool isNoteOn) noexcept
{
    auto& list = isNoteOn ? arp.getNoteOnRecords() : arp.getNoteOffRecords();

    if (const auto* record = list.takeNext (key.note, key.channel))
    {
        // Saved before the key is overwritten, since the latch is matched by the emitted note and
        // channel, not by the source.
        const int emittedNote = key.note;
        const int emittedChannel = key.channel;
        key = record->source;

        if (isNoteOn)
        {
            latched = {emittedNote, emittedChannel, record->source, 1, true};
        }
        else if (latched.names (emittedNote, emittedChannel))
        {
            // The latch wins over the record here, and the count drops from 1 to 0, which ends it.
            key = latched.source;
            latched.valid = --latched.count > 0;
        }

        return;
    }

    if (latched.names (key.note, key.channel))
    {
        key = latched.source;
        latched.count += isNoteOn ? 1 : -1;
        latched.valid = latched.count > 0;
    }
}

void SourceKeyLookup::traceThroughChords (Chords& chords, HeldNote& key, bool isNoteOn) noexcept
{
    auto& records = chords.getRecords();
    auto& list = isNoteOn ? records.getNoteOnRecords() : records.getNoteOffRecords();

    if (const auto* record = list.takeNext (key.note, key.channel))
    {
        key = record->source;
        return;
    }

    // Not written in this slice: a chord that is still sounding may hold the note.
    if (const auto* source = chords.findKeyPlaying (key.note, key.channel))
    {
        // Only note and velocity come from the sounding chord; the channel stays as searched.
        key.note = source->note;
        key.velocity = source->velocity;
    }
}
} // namespace osmira::midi
