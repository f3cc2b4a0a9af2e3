#pragma once

#include "synth/HeldNote.h"

namespace osmira::midi
{
class Arp;
class Chords;

/** Finds the played key behind a note event that the chord generator and the arpeggiator wrote, by
    walking back through the two generators' records in the reverse of their processing order. The
    layer uses the key to give a generated note the expression (MPE) of the key that caused it.

    A latched record keeps the last arpeggiated note-on's key across slices, so a note whose record
    has gone (its note-off falls in a later slice) still leads back to its key. Audio thread only. */
class SourceKeyLookup
{
public:
    /** The key {note, velocity, channel} behind an emitted note on a channel; the note itself (with
        velocity 0) when neither generator wrote it. Moves the generators' read cursors past the
        records it uses. chordsFirst: the chord generator ran before the arpeggiator (PRE-ARP). */
    HeldNote findSourceKey (Arp& arp, Chords& chords, bool chordsFirst, int note, int channel, bool isNoteOn) noexcept;

    void reset() noexcept { latched = {}; }

private:
    void traceThroughArp (Arp& arp, HeldNote& key, bool isNoteOn) noexcept;
    static void traceThroughChords (Chords& chords, HeldNote& key, bool isNoteOn) noexcept;

    struct LatchedKey
    {
        int emittedNote = 0;
        int emittedChannel = 0;
        HeldNote source;
        int count = 0;
        bool valid = false;

        bool names (int note, int channel) const noexcept { return valid && emittedNote == note && emittedChannel == channel; }
    };

    LatchedKey latched;
};
} // namespace osmira::midi
