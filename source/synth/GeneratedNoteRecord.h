#pragma once

#include "synth/HeldNote.h"

namespace osmira::midi
{
/** A note event written by the arpeggiator or the chord generator, followed by the played key that
    produced it, so that the layer can trace a generated note back to its key (MPE expression). */
struct GeneratedNoteRecord
{
    int note = 0;         // generated note number 0..127
    float velocity = 0.f; // 0..1
    int channel = 1;      // 1..16
    HeldNote source;
};
} // namespace osmira::midi
