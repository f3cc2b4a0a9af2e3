#pragma once

namespace osmira::midi
{
/** A played key as the note generators and the voice-mode logic see it. */
struct HeldNote
{
    int note = 0;         // MIDI note number as received (data byte 1)
    float velocity = 0.f; // note-on velocity byte / 127
    int channel = 1;      // MIDI channel 1..16

    bool isSameKey (int otherNote, int otherChannel) const noexcept { return note == otherNote && channel == otherChannel; }
};
} // namespace osmira::midi
