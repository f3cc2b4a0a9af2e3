/*
 * Tracks held notes as one 16-bit atomic mask per note number, where bit channel - 1 stands for a
 * channel. Keyboard presses and releases go into eventsToAdd with a millisecond stamp and then
 * change the masks through noteOnInternal and noteOffInternal. The block's own events reach the
 * same two functions through processNextMidiEvent, after which the queued stamps are rescaled to
 * sample positions. The lock covers the queue and the listener list, and the internal functions
 * take no lock themselves.
 */
#include "MidiKeyboardState.h"

namespace halvane
{
namespace
{
bool isValidNote (int note) noexcept { return juce::isPositiveAndBelow (note, 128); }
bool isValidChannel (int channel) noexcept { return channel >= 1 && channel <= 16; }
} // namespace

MidiKeyboardState::MidiKeyboardState()
{
    eventsToAdd.ensureSize (1024);
}

MidiKeyboardState::~MidiKeyboardState() = default;

void MidiKeyboardState::queueEvent (const juce::MidiMessage& message)
{
    const auto timeNow = (int) now();
    eventsToAdd.addEvent (message, timeNow);
    // Removes stamps from 0 up to, but not including, 500 ms ago: at 10000 that is 0 to 9499.
    // Without it the queue would keep growing while no blocks are processed.
    eventsToAdd.clear (0, timeNow - (int) maxQueuedEventAgeMs);
}

void MidiKeyboardState::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock sl (lock);

    if (! isValidNote (midiNoteNumber))
        return;

    const auto channel = juce::jlimit (1, 16, midiChannel);
    const auto velocityByte = (juce::uint8) juce::jlimit (0, 127, juce::roundToInt (velocity * 127.0f));
    // Queued before the held check in noteOnInternal, so a repeated press still reaches the block
    // even though listeners are not told again.
    queueEvent (juce::MidiMessage::noteOn (channel, midiNoteNumber, velocityByte));
    noteOnInternal (midiChannel, midiNoteNumber, velocity);
}

void MidiKeyboardState::noteOff (int midiChannel, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock sl (lock);

    if (! isNoteOn (midiChannel, midiNoteNumber))
        return;

    queueEvent (juce::MidiMessage::noteOff (midiChannel, midiNoteNumber, (juce::uint8) 0));
    noteOffInternal (midiChannel, midiNoteNumber, velocity);
}

void MidiKeyboardState::noteOnInternal (int midiChannel, int midiNoteNumber, float velocity)
{
    if (! isValidNote (midiNoteNumber) || ! isValidChannel (midiChannel))
        return;

    const auto bit = (juce::uint16) (1u << (midiChannel - 1));
    // fetch_or sets the bit and returns the old mask in one step, so of two racing note-ons only
    // one sees the bit clear. Channel 3 gives bit 4, turning mask 1 into 5.
    const auto previous = noteStates[(size_t) midiNoteNumber].fetch_or (bit);

    if ((previous & bit) != 0)
        return;

    listeners.call ([&] (Listener& l) { l.handleNoteOn (this, midiChannel, midiNoteNumber, velocity); });
}

void MidiKeyboardState::noteOffInternal (int midiChannel, int midiNoteNumber, float velocity)
{
    if (! isNoteOn (midiChannel, midiNoteNumber))
        return;

    const auto bit = (juce::uint16) (1u << (midiChannel - 1));
    // Cleared before the listeners run, so one that calls isNoteOn already sees the note released.
    noteStates[(size_t) midiNoteNumber].fetch_and ((juce::uint16) ~bit);
    listeners.call ([&] (Listener& l) { l.handleNoteOff (this, midiChannel, midiNoteNumber, velocity); });
}

void MidiKeyboardState::processNextMidiEvent (const juce::MidiMessage& message)
{
    // A note-on with velocity 0 counts as a note-off in JUCE and takes the second branch.
    if (message.isNoteOn())
    {
        noteOnInternal (message.getChannel(), message.getNoteNumber(), message.getFloatVelocity());
    }
    else if (message.isNoteOff())
    {
        noteOffInternal (message.getChannel(), message.getNoteNumber(), message.getFloatVelocity());
    }
    else if (message.isAllNotesOff())
    {
        for (int note = 0; note < 128; ++note)
            noteOffInternal (message.getChannel(), note, 0.0f);
    }
}

void MidiKeyboardState::processNextMidiBuffer (juce::MidiBuffer& buffer, int startSample, int numSamples, bool injectIndirectEvents)
{
    const juce::ScopedTryLock sl (lock);

    if (! sl.isLocked())
        return;

    // Runs before injection because noteOn and noteOff have already applied the queued events to
    // the masks; tracking them again could report a released note as pressed.
    for (const auto metadata : buffer)
        processNextMidiEvent (metadata.getMessage());

    if (injectIndirectEvents && ! eventsToAdd.isEmpty() && numSamples > 0)
    {
        const int firstEventToAdd = eventsToAdd.getFirstEventTime();
        // The + 1 prevents a division by zero when all stamps are equal. Stamps 1000 to 1009 in
        // 480 samples give 48 samples per millisecond, so the last lands at 432.
        const double scaleFactor = numSamples / (double) (eventsToAdd.getLastEventTime() + 1 - firstEventToAdd);

        for (const auto metadata : eventsToAdd)
        {
            const auto pos = juce::jlimit (0, numSamples - 1, juce::roundToInt ((metadata.samplePosition - firstEventToAdd) * scaleFactor));
            buffer.addEvent (metadata.data, metadata.numBytes, startSample + pos);
        }
    }

    eventsToAdd.clear();
}

bool MidiKeyboardState::isNoteOn (int midiChannel, int midiNoteNumber) const noexcept
{
    return isValidNote (midiNoteNumber) && isValidChannel (midiChannel)
           && (noteStates[(size_t) midiNoteNumber].load() & (1u << (midiChannel - 1))) != 0;
}

bool MidiKeyboardState::isNoteOnForChannels (int midiChannelMask, int midiNoteNumber) const noexcept
{
    return isValidNote (midiNoteNumber) && (noteStates[(size_t) midiNoteNumber].load() & midiChannelMask) != 0;
}

void MidiKeyboardState::addListener (Listener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.add (listener);
}

void MidiKeyboardState::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.remove (listener);
}
} // namespace halvane
