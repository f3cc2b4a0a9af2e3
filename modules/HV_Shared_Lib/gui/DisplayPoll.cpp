#include "DisplayPoll.h"

#include <algorithm>
#include <vector>

namespace halvane::gui
{
/** Every running display of the process, looked at by one timer. */
class DisplayPoll::RunningDisplays : private juce::Timer
{
public:
    ~RunningDisplays() override { stopTimer(); }

    void add (DisplayPoll& poll)
    {
        if (std::find (displays.begin(), displays.end(), &poll) == displays.end())
            displays.push_back (&poll);

        if (! isTimerRunning())
            startTimer (idleIntervalMs);
    }

    void remove (DisplayPoll& poll)
    {
        const auto found = std::find (displays.begin(), displays.end(), &poll);

        if (found == displays.end())
            return;

        // During a tick the slot is only emptied, so the tick's loop stays valid; it compacts afterwards.
        if (ticking)
            *found = nullptr;
        else
            displays.erase (found);

        if (displays.empty())
            stopTimer();
    }

private:
    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        ticking = true;

        // Displays added during the tick are looked at from the next one.
        for (size_t i = 0, n = displays.size(); i < n; ++i)
            if (auto* poll = displays[i])
                poll->handleIdleTick (now);

        ticking = false;
        displays.erase (std::remove (displays.begin(), displays.end(), nullptr), displays.end());

        if (displays.empty())
            stopTimer();
    }

    std::vector<DisplayPoll*> displays;
    bool ticking = false;
};

DisplayPoll::DisplayPoll (juce::Component& displayToPoll, std::function<bool()> pollFunction)
    : display (displayToPoll), poll (std::move (pollFunction))
{
}

DisplayPoll::~DisplayPoll() { stop(); }

void DisplayPoll::start()
{
    if (running)
        return;

    running = true;
    runningDisplays->add (*this);
    // A display that starts settles at frame rate (first values, fades).
    setMoving (true, juce::Time::getMillisecondCounterHiRes());
}

void DisplayPoll::stop()
{
    if (! running)
        return;

    running = false;
    setMoving (false, 0.0);
    runningDisplays->remove (*this);
}

void DisplayPoll::wake()
{
    if (running)
        setMoving (true, juce::Time::getMillisecondCounterHiRes());
}

void DisplayPoll::setMoving (bool shouldMove, double nowMs)
{
    if (shouldMove)
        lastMovement = nowMs;

    if (shouldMove == moving)
        return;

    moving = shouldMove;
    attachment = moving ? juce::VBlankAttachment (&display, [this] { handleVBlank (juce::Time::getMillisecondCounterHiRes()); })
                        : juce::VBlankAttachment();
}

void DisplayPoll::pollAndFollow (double nowMs)
{
    lastPoll = nowMs;

    if (DisplayPoll::isVisibleUpToTop (display) && poll())
        setMoving (true, nowMs);
    else if (moving && nowMs - lastMovement >= activeHoldMs)
        setMoving (false, nowMs);
}

void DisplayPoll::handleIdleTick (double nowMs)
{
    // A display whose vertical blanks poll it needs no look of the timer.
    if (running && nowMs - lastPoll >= idleIntervalMs - activeIntervalMs)
        pollAndFollow (nowMs);
}

void DisplayPoll::handleVBlank (double nowMs)
{
    if (running && moving && nowMs - lastPoll >= activeIntervalMs)
        pollAndFollow (nowMs);
}

bool DisplayPoll::isVisibleUpToTop (const juce::Component& component) noexcept
{
    for (const auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;

    return true;
}
} // namespace halvane::gui
