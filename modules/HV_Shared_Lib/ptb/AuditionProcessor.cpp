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

    const auto release = [&] (int position)
    {
        buffer.addEvent (juce::MidiMessage::noteOff (midiChannel, soundingNote, (juce::uint8) 0), position);
        soundingNote = -1;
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
            // A rate of 0 (never prepared) still releases the note, at the end of this block.
            const auto lengthSamples = sampleRate > 0.0 ? std::llround (noteLengthMs.load() * sampleRate / 1000.0) : 0;
            samplesUntilOff = juce::jmax ((juce::int64) 1, (juce::int64) lengthSamples);
            buffer.addEvent (juce::MidiMessage::noteOn (midiChannel, soundingNote, velocity), 0);
            audioSounding = true;
        }

        consumedSequence = wordSequence;
    }

    if (soundingNote < 0)
        return;

    if (samplesUntilOff < numSamples)
        release ((int) samplesUntilOff);
    else
        samplesUntilOff -= numSamples;
}
} // namespace halvane::ptb
