/*
 * Holds the two mode flags in atomics and passes both to the listeners when a change is reported.
 */
#include "parameters/OffsetEditManager.h"

namespace osmira
{
void OffsetEditManager::toggleOffsetEdit()
{
    offsetEditEnabled.exchange (! offsetEditEnabled.load());
    notify();
}

void OffsetEditManager::setAltHeld (bool isHeld)
{
    // The exchange returns the previous state, so key repeats while Alt stays down notify nobody.
    if (altHeld.exchange (isHeld) != isHeld)
        notify();
}

void OffsetEditManager::notify()
{
    // Read once before the calls, so the listeners of one round get the same pair.
    const auto enabled = offsetEditEnabled.load();
    const auto held = altHeld.load();
    listeners.call ([enabled, held] (OffsetEditListener& l) { l.offsetEditChanged (enabled, held); });
}

void OffsetEditManager::addOffsetEditListener (OffsetEditListener* listener)
{
    listeners.add (listener);
}

void OffsetEditManager::removeOffsetEditListener (OffsetEditListener* listener)
{
    listeners.remove (listener);
}
} // namespace osmira
