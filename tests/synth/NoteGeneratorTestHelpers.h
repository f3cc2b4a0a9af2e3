#pragma once

// Shared fixtures of the note-generator tests: feed timed MIDI through a generator in slices of at
// most 32 samples, as the processor does, and collect the generated events at absolute positions.

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

namespace osmira::midi::testing
{
constexpr double sampleRate = 48000.0;
constexpr int sliceLength = 32;

struct TimedEvent
{
    int time = 0; // absolute sample position
    juce::MidiMessage message;
};

struct NoteEvent
{
    int time = 0;
    bool isOn = false;
    int note = 0;
    int channel = 1;
    int velocity = 0;

    bool operator== (const NoteEvent&) const = default;
};

inline TimedEvent keyDown (int time, int note, int channel = 1, int velocity = 100)
{
    return {time, juce::MidiMessage::noteOn (channel, note, (juce::uint8)velocity)};
}

inline TimedEvent keyUp (int time, int note, int channel = 1, int velocity = 0)
{
    return {time, juce::MidiMessage::noteOff (channel, note, (juce::uint8)velocity)};
}

/** Bytes reserved for the slice buffer, as the layer reserves it. */
constexpr size_t sliceBufferBytes = 64 * 1024;

/** Runs processSlice over [0, totalSamples) in slices; returns every event written, in order, with
    absolute positions. Non-note events are returned with isOn false and note -1. */
inline std::vector<NoteEvent> renderSlices (const std::function<void (juce::MidiBuffer&, int)>& processSlice,
                                            std::vector<TimedEvent> input, int totalSamples,
                                            std::vector<TimedEvent>* otherEvents = nullptr)
{
    std::vector<NoteEvent> output;
    juce::MidiBuffer slice;
    slice.ensureSize (sliceBufferBytes);

    for (int start = 0; start < totalSamples; start += sliceLength)
    {
        const int length = std::min (sliceLength, totalSamples - start);
        slice.clear();

        for (const auto& event : input)
            if (event.time >= start && event.time < start + length)
                slice.addEvent (event.message, event.time - start);

        processSlice (slice, length);

        for (const auto metadata : slice)
        {
            const auto message = metadata.getMessage();
            const int time = start + metadata.samplePosition;

            if (message.isNoteOnOrOff())
                output.push_back (
                    {time, message.isNoteOn(), message.getNoteNumber(), message.getChannel(), message.getVelocity()});
            else if (otherEvents != nullptr)
                otherEvents->push_back ({time, message});
        }
    }

    return output;
}

inline std::vector<NoteEvent> onlyNoteOns (const std::vector<NoteEvent>& events)
{
    std::vector<NoteEvent> ons;

    for (const auto& event : events)
        if (event.isOn)
            ons.push_back (event);

    return ons;
}

inline std::vector<int> notesOf (const std::vector<NoteEvent>& events)
{
    std::vector<int> notes;

    for (const auto& event : events)
        notes.push_back (event.note);

    return notes;
}

inline std::vector<int> timesOf (const std::vector<NoteEvent>& events)
{
    std::vector<int> times;

    for (const auto& event : events)
        times.push_back (event.time);

    return times;
}
} // namespace osmira::midi::testing
