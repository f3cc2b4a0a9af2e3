#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace halvane::gui
{
/** Polls what a display shows from the audio side, which changes without telling anyone (modulation
    rings, LFO scopes, envelope playheads, the keys MIDI holds, the host's tempo).

    While the display is still, one timer of the process looks at every running display every
    `idleIntervalMs`, only to notice the next movement: a still editor costs a few wake-ups a second,
    whatever its number of displays. A display that moves is polled at the vertical blanks of its window
    (at most every `activeIntervalMs`), which wake the message thread anyway and paint right after, so
    the change shows in the same frame; after `activeHoldMs` without movement it is still again. A
    display outside any window (in tests and tools) gets no vertical blanks and is polled by the timer
    only, moving or not. A hidden display is not polled.

    Message thread only. The display component must outlive this object (make it a member). */
class DisplayPoll
{
public:
    // About 30 frames a second: a moving trace stays smooth, and software drawing of a scope costs half
    // of what every vertical blank would.
    static constexpr double activeIntervalMs = 25.0;
    static constexpr int idleIntervalMs = 200;
    static constexpr double activeHoldMs = 500.0;

    /** `poll` reads the audio side and updates the display; it answers true while what it shows is
        changing or animating. */
    DisplayPoll (juce::Component& display, std::function<bool()> poll);
    ~DisplayPoll();

    void start();
    void stop();
    bool isRunning() const noexcept { return running; }
    bool isMoving() const noexcept { return moving; }

    /** Something started moving (a mouse entered, a target changed): poll at the moving pace from now on. */
    void wake();

    /** The idle look and the frame-rate look, at this time (juce::Time::getMillisecondCounterHiRes);
        the process's timer and the window call them, tests call them with their own times. */
    void handleIdleTick (double nowMs);
    void handleVBlank (double nowMs);

    /** Whether the component and all its parents are visible. Unlike juce::Component::isShowing it never
        asks the window system (whether a window is minimised is a round trip to the X server on Linux). */
    static bool isVisibleUpToTop (const juce::Component& component) noexcept;

private:
    class RunningDisplays;

    void pollAndFollow (double nowMs);
    void setMoving (bool shouldMove, double nowMs);

    juce::Component& display;
    std::function<bool()> poll;
    juce::SharedResourcePointer<RunningDisplays> runningDisplays;
    juce::VBlankAttachment attachment;
    bool running = false;
    bool moving = false;
    double lastPoll = 0.0;
    double lastMovement = 0.0;

    JUCE_DECLARE_NON_COPYABLE (DisplayPoll)
};
} // namespace halvane::gui
