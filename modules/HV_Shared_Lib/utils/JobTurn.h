#pragma once

#include "HV_Shared_Lib/utils/BackgroundJob.h"

#include <condition_variable>
#include <mutex>

namespace halvane
{
/** A turn that one piece of work holds at a time, such as the library's rescans and listings: two of
    them at once would read the same folders into one library in turns and finish the same interrupted
    change twice. Any thread but the audio thread. */
class JobTurn
{
public:
    /** Holds the turn from its construction to its destruction, when it got it. A job thread waits
        for the turn, and gives up at once when its job is asked to stop, so a message thread that
        stops the job never waits on the turn's holder. Without a job (the message thread, which the
        holder may need) it never waits: it holds the turn only when the turn was free. */
    class Holder
    {
    public:
        Holder (JobTurn& turn, BackgroundJob* job);
        ~Holder();

        bool isHeld() const noexcept { return held; }

    private:
        JobTurn& turn;
        bool held = false;

        JUCE_DECLARE_NON_COPYABLE (Holder)
    };

    JobTurn() = default;

private:
    std::mutex lock;
    std::condition_variable freed;
    bool taken = false;

    JUCE_DECLARE_NON_COPYABLE (JobTurn)
};
} // namespace halvane
