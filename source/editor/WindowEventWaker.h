#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Gets the window system's events handled that the framework fetched from its X connection
    outside its own reading of it (its check for finished paints and its pointer queries do so).
    Such events wait in the connection's queue until something more arrives, so a click or a key
    under a still pointer would do nothing until the pointer moved. At every vertical blank of the
    watched component's window this looks and, when events wait, sends the window a message that
    means nothing: its arrival has the framework read and handle them all. The framework's own
    frame clock wakes the message thread for those blanks anyway, so the look costs no wake-up of
    its own and stops with the window. Message thread only. */
class WindowEventWaker
{
public:
    explicit WindowEventWaker (juce::Component& watchedComponent);

private:
    void handleVBlank();

    juce::Component& watched;
    juce::VBlankAttachment vBlank;
};
