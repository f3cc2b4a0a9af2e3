/*
 * Fixes each event's sample once, then hands events out block by block through an index that only
 * moves forward.
 */
#include "EventSchedule.h"

#include <algorithm>
#include <cmath>
#include <limits>

EventSchedule::EventSchedule (const juce::MidiMessageSequence& sequence, double sampleRate)
{
    events.reserve ((size_t) sequence.getNumEvents());

    for (const auto* holder : sequence)
        events.push_back ({ sampleOf (holder->message.getTimeStamp(), sampleRate), holder->message });
}

juce::int64 EventSchedule::sampleOf (double seconds, double sampleRate)
{
    const auto samples = seconds * sampleRate;
    // The negated comparisons also send NaN to sample 0.
    if (! (sampleRate > 0.0) || ! (samples > 0.0))
        return 0;

    // The full limit becomes 2^63 as a double, too large for llround; half of it fits.
    return (juce::int64) std::llround (std::min (samples, (double) std::numeric_limits<juce::int64>::max() / 2));
}

void EventSchedule::addBlock (juce::MidiBuffer& midi, juce::int64 position, int numSamples)
{
    for (; nextEvent < events.size() && events[nextEvent].sample < position + numSamples; ++nextEvent)
        midi.addEvent (events[nextEvent].message, (int) std::max<juce::int64> (0, events[nextEvent].sample - position));
}
