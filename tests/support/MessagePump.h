#pragma once

#include "TimeLimits.h"

#include <juce_events/juce_events.h>

namespace osmira::testing
{
/** Runs the message loop until `condition` holds. The 30 s ceiling (of a release build) only ends a
    failing test: it returns as soon as the condition holds, and CI machines can be heavily loaded. */
template <typename Condition>
bool pumpMessagesUntil (Condition condition)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) hangLimitMs (30000);

    while (! condition() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    return condition();
}
} // namespace osmira::testing
