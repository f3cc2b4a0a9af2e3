/*
 * Turns play and stop requests into note events placed to the sample. Each request is packed with
 * a fresh sequence number into one atomic word, and processMidi() acts on a word only when its
 * number differs from the last one consumed. Two sample counters, carried from block to block,
 * then decide where note-on and note-off fall.
 */
#include "AuditionProcessor.h"

#include <cmath>

namespace halvane::ptb
{
void AuditionProcessor::setActive (bool shouldBeActive)
{
    active = shouldBeActive;

    if (! shouldBeActive && isSounding())
        stop();
}

void AuditionProcessor::setNote (int midiNoteNumber)
{
    if (isSounding())
        stop();

    note = juce::jlimit (0, 127, midiNoteNumber);
}

void AuditionProcessor::play()
{
    // Stored before the command is posted, so the block that takes the command sees this length.
    noteLengthMs = juce::jmax (1, juce::roundToInt (getNoteLengthMs()));
    post (playCommand, note.load());
}

void AuditionProcessor::stop()
{
    post (stopCommand, 0);
}

void AuditionProcessor::post (Command command, int noteNumber)
{
    sequence = (sequence + 1) & 0xffffu;
    commandWord = (sequence << 16) | ((juce::uint32) command << 8) | (juce::uint32) (noteNumber & 0x7f);
}

bool AuditionProcessor::isSounding() const noexcept
{
    const auto word = commandWord.load();
    const auto pendingPlay = (word >> 16) != consumedSequence.load() && ((word >> 8) & 0xffu) == playCommand;
    return pendingPlay || audioSounding.load();
}

void AuditionProcessor::processMidi (juce::MidiBuffer& buffer, int numSamples, double sampleRate) noexcept
{
    if (numSamples <= 0)
        return;

    const auto word = commandWord.load();
    const auto wordSequence = word >> 16;
    const auto toSamples = [sampleRate] (int milliseconds)
    {
        // A rate of 0 (never prepared) gives no delay; the note is then released at once.
        return sampleRate > 0.0 ? (juce::int64) std::llround (milliseconds * sampleRate / 1000.0) : (juce::int64) 0;
    };

    const auto release = [&] (int position)
    {
        // A note still waiting out its start delay has sent no note-on, so it gets no note-off.
        if (samplesUntilOn < 0)
            buffer.addEvent (juce::MidiMessage::noteOff (midiChannel, soundingNote, velocity), position);

        soundingNote = -1;
        samplesUntilOn = -1;
        audioSounding = false;
    };

    if (wordSequence != consumedSequence.load())
    {
        const auto command = (word >> 8) & 0xffu;

        if (soundingNote >= 0)
            release (0);

        if (command == playCommand)
        {
            soundingNote = (int) (word & 0x7fu);
            samplesUntilOn = toSamples (startDelayMs.load());
            samplesUntilOff = juce::jmax ((juce::int64) 1, toSamples (noteLengthMs.load()));
            audioSounding = true;
        }

        // Stored after audioSounding, so isSounding() sees no gap between a pending play and the
        // sounding note.
        consumedSequence = wordSequence;
    }

    if (soundingNote < 0)
        return;

    int position = 0;

    if (samplesUntilOn >= 0)
    {
        if (samplesUntilOn >= numSamples)
        {
            samplesUntilOn -= numSamples;
            return;
        }

        position = (int) samplesUntilOn;
        buffer.addEvent (juce::MidiMessage::noteOn (midiChannel, soundingNote, velocity), position);
        samplesUntilOn = -1;
    }

    const auto remaining = numSamples - position;

    // At 48 kHz, 1000 ms is 48000 samples: with no delay and blocks of 512, 93 blocks use up 47616
    // and the note-off lands at sample 384 of the next. A count equal to `remaining` drops to 0
    // and releases at the next block's first sample.
    if (samplesUntilOff < remaining)
        release (position + (int) samplesUntilOff);
    else
        samplesUntilOff -= remaining;
}
} // namespace halvane::ptb
