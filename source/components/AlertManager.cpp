/*
 * Re-centres and restacks the standing alerts when the parent component moves or changes size,
 * ignoring other components.
 */
#include "components/AlertManager.h"

void AlertManager::componentMovedOrResized (juce::Component& component, bool, bool)
{
    if (&component != parent)
        return;

    for (auto* alert : alerts)
    {
        alert->setBounds (getAlertBounds());
        // Raising them in list order leaves the last alert on top; false leaves keyboard focus
        // alone.
        alert->toFront (false);
    }

    moveOverlayBehindOldestAlert();
}
