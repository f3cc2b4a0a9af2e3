#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>

namespace osmira::midi
{
/** Room a note event takes in a juce::MidiBuffer (timestamp, size and three data bytes) with room to
    spare: the arpeggiator and the chord generator reserve their buffers with it. */
inline constexpr int bytesPerNoteEvent = 12;

/** The low nibble of a status byte for a MIDI channel 1..16; channels outside are limited to it. */
inline juce::uint8 channelNibble (int channel) noexcept
{
    return (juce::uint8) std::clamp (channel - 1, 0, 15);
}
} // namespace osmira::midi
