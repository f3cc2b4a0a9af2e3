#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** MIDI events timed in seconds, each placed once on a whole sample: its time rounded to the nearest
    sample (a time before 0 to sample 0). A render cut into blocks of any length then hands every
    event to the same sample, so the rendered file does not depend on the block length. */
class EventSchedule
{
public:
    /** Takes the events in the order of the sequence (sort it first). */
    EventSchedule (const juce::MidiMessageSequence& sequence, double sampleRate);

    /** The sample on which an event at this time plays; a sample rate that is not positive gives 0. */
    static juce::int64 sampleOf (double seconds, double sampleRate);

    /** Adds the events of samples [position, position + numSamples) to midi, at their positions within
        that block. Blocks are asked for in order, each starting where the last one ended; events of
        samples before position that no block has taken play at the block's first sample. */
    void addBlock (juce::MidiBuffer& midi, juce::int64 position, int numSamples);

    int getNumEvents() const noexcept { return (int) events.size(); }

private:
    struct Event
    {
        juce::int64 sample;
        juce::MidiMessage message;
    };

    std::vector<Event> events;
    size_t nextEvent = 0;
};
