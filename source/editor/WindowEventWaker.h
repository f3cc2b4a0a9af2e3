#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Gets the window system's events handled that the framework fetched from its X connection
    outside its own reading of it (its check for finished paints and its pointer queries do so).
    Such events wait in the connection's queue until something more arrives, so a click or a key
    under a still pointer would do nothing until the pointer moved. While the watched component is
    on screen this looks every few milliseconds and, when events wait, sends the component's window
    a message that means nothing: its arrival has the framework read and handle them all. */
class WindowEventWaker : private juce::Timer
{
public:
    explicit WindowEventWaker (juce::Component& watchedComponent);
    ~WindowEventWaker() override;

    static constexpr int intervalMs = 10;

private:
    void timerCallback() override;

    juce::Component& watched;
};
