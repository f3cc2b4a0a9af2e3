#include "HV_Shared_Lib/utils/JobTurn.h"

#include <chrono>

namespace halvane
{
JobTurn::Holder::Holder (JobTurn& turnToTake, BackgroundJob* job) : turn (turnToTake)
{
    std::unique_lock<std::mutex> guard (turn.lock);

    if (job == nullptr)
    {
        held = ! turn.taken;
    }
    else
    {
        // A stop is not signalled through the turn, so it is looked at between short waits.
        while (turn.taken && ! job->threadShouldExit())
            turn.freed.wait_for (guard, std::chrono::milliseconds (10));

        held = ! turn.taken;
    }

    turn.taken = turn.taken || held;
}

JobTurn::Holder::~Holder()
{
    if (! held)
        return;

    {
        const std::lock_guard<std::mutex> guard (turn.lock);
        turn.taken = false;
    }

    turn.freed.notify_all();
}
} // namespace halvane
