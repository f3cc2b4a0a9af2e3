#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace halvane
{
/** A timer driven by a function object that stops itself: each tick calls `callback`, and the timer
    stops when the callback returns true (its work is done) or when there is none. Message thread. */
class Timer : public juce::Timer
{
public:
    Timer() = default;
    ~Timer() override;

    void timerCallback() override;

    std::function<bool()> callback;
};
} // namespace halvane
