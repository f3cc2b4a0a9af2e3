/*
 * Reruns one function at each tick until it reports completion.
 */
#include "HV_Shared_Lib/gui/Timer.h"

namespace halvane
{
Timer::~Timer()
{
    stopTimer();
    callback = nullptr;
}

void Timer::timerCallback()
{
    if (callback == nullptr || callback())
        stopTimer();
}
} // namespace halvane
