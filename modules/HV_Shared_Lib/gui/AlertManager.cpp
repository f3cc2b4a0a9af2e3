/*
 * Keeps a stack of alerts over one parent component. The show methods build an alert and hand it
 * to showTopAlert, which stores, places and focuses it and puts the overlay behind the oldest. The
 * manager listens to its alerts: one that hides, or whose job ends, goes to removeAlert, which
 * unhooks it and posts its deletion. Leaving a parent goes through closeAllAlerts instead, which
 * deletes on the spot.
 */
#include "HV_Shared_Lib/gui/AlertManager.h"

namespace halvane::gui
{
AlertManager::AlertManager (juce::Component* parentComponent, std::unique_ptr<juce::LookAndFeel> alertLookAndFeel)
    : parent (parentComponent), lookAndFeel (std::move (alertLookAndFeel))
{
    jassert (parent != nullptr);
    attachToParent();
}

AlertManager::~AlertManager()
{
    detachFromParent();

    if (auto* overlayParent = overlay.getParentComponent())
        overlayParent->removeChildComponent (&overlay);
}

void AlertManager::attachToParent()
{
    if (parent == nullptr)
        return;

    parent->addComponentListener (this);
    // The overlay is added hidden, so the parent keeps its input until an alert is shown.
    overlay.setVisible (false);
    parent->addChildComponent (overlay);
    overlay.setBounds (parent->getLocalBounds());
}

void AlertManager::detachFromParent()
{
    if (parent != nullptr)
        parent->removeComponentListener (this);

    closeAllAlerts();
}

void AlertManager::closeAllAlerts()
{
    // Deleted here, not posted: the parent may go right after this.
    while (!alerts.isEmpty())
    {
        // Taken out of the array first, so removeAlert ignores this alert from here on. It dies at
        // the end of each pass, where a thread alert waits for its job; an alert shown by its
        // `finished` is caught by the next pass.
        std::unique_ptr<AlertComponentBase> alert (alerts.removeAndReturn (alerts.size() - 1));
        alert->removeComponentListener (this);

        if (auto* thread = dynamic_cast<AlertWithThread*> (alert.get()))
            thread->removeListener (this);

        if (auto* alertParent = alert->getParentComponent())
            alertParent->removeChildComponent (alert.get());
    }

    overlay.setVisible (false);
}

void AlertManager::setParentComponent (juce::Component* newParent)
{
    if (newParent == parent)
        return;

    detachFromParent();

    if (auto* overlayParent = overlay.getParentComponent())
        overlayParent->removeChildComponent (&overlay);

    parent = newParent;
    attachToParent();
}

template <typename Alert> Alert* AlertManager::showTopAlert (std::unique_ptr<Alert> alert)
{
    auto* shown = alert.get();
    alerts.add (alert.release());

    // Listening starts once the array owns the alert, because removeAlert ignores an alert it
    // cannot find there.
    shown->addComponentListener (this);
    shown->setBounds (getAlertBounds());
    shown->setAlertLookAndFeel (lookAndFeel.get());
    overlay.setVisible (true);

    if (parent != nullptr)
    {
        parent->addAndMakeVisible (shown);
        shown->toFront (false);
        shown->grabKeyboardFocus(); // goes to the alert's default focus component
    }

    moveOverlayBehindOldestAlert();
    return shown;
}

AlertWithButtons* AlertManager::showAlertWithButtons (juce::String title, juce::String message,
                                                      AlertWithButtons::Callback callback, juce::StringArray buttonTexts)
{
    return showTopAlert (std::make_unique<AlertWithButtons> (std::move (title), std::move (message), std::move (callback),
                                                             std::move (buttonTexts)));
}

AlertWithTextbox* AlertManager::showAlertWithTextbox (juce::String title, juce::String message,
                                                      AlertWithButtons::Callback callback, juce::StringArray buttonTexts)
{
    return showTopAlert (std::make_unique<AlertWithTextbox> (std::move (title), std::move (message), std::move (callback),
                                                             std::move (buttonTexts)));
}

AlertWithThread* AlertManager::showAlertWithThread (juce::String title, AlertWithThread::Job job, std::function<void()> finished)
{
    auto* alert = showTopAlert (std::make_unique<AlertWithThread> (std::move (title), std::move (job), std::move (finished)));
    alert->addListener (this);
    alertWithThreadStarted (alert);
    alert->startJob();
    return alert;
}

// A parent of 800 x 600 gives 400 x 210 at (200, 195).
juce::Rectangle<int> AlertManager::getAlertBounds() const
{
    if (parent == nullptr)
        return {};

    const auto w = parent->getWidth();
    const auto h = parent->getHeight();
    const auto width = (int) (0.5f * (float) w);
    const auto height = (int) (0.35f * (float) h);
    return {(w - width) / 2, (h - height) / 2, width, height};
}

// A parent of 800 x 600 gives 200 x 90 at (584, 12), which leaves 16 px free on the right.
juce::Rectangle<int> AlertManager::getNotificationBounds() const
{
    if (parent == nullptr)
        return {};

    const auto w = (float) parent->getWidth();
    const auto h = (float) parent->getHeight();
    return {(int) (0.73f * w), (int) (0.02f * h), (int) (0.25f * w), (int) (0.15f * h)};
}

void AlertManager::componentMovedOrResized (juce::Component& component, bool, bool)
{
    if (&component == parent)
        overlay.setBounds (parent->getLocalBounds());
}

void AlertManager::componentVisibilityChanged (juce::Component& component)
{
    // Becoming visible also lands here, as does the parent's own change; only a hidden alert is
    // removed.
    if (auto* alert = dynamic_cast<AlertComponentBase*> (&component); alert != nullptr && !alert->isVisible())
        removeAlert (alert);
}

void AlertManager::componentBeingDeleted (juce::Component& component)
{
    if (&component != parent)
        return;

    // The parent is still a valid component here, so listener, alerts and overlay come off before
    // the pointer is cleared. The null pointer then keeps the destructor from touching a deleted
    // parent.
    detachFromParent();
    parent->removeChildComponent (&overlay);
    parent = nullptr;
}

void AlertManager::alertWithThreadFinished (AlertWithThread* alert)
{
    // This runs inside the alert's own listener loop, so the alert must outlive the call; the
    // posted deletion in removeAlert sees to that.
    alert->removeListener (this);
    removeAlert (alert);
}

void AlertManager::moveOverlayBehindOldestAlert()
{
    if (auto* oldest = alerts.getFirst(); oldest != nullptr && oldest->getParentComponent() == overlay.getParentComponent())
        overlay.toBehind (oldest);
}

void AlertManager::removeAlert (AlertComponentBase* alert)
{
    // An alert can arrive twice, for instance hidden and then finished; the second time it is no
    // longer in the array.
    if (!alerts.contains (alert))
        return;

    alert->removeComponentListener (this);

    if (auto* alertParent = alert->getParentComponent())
        alertParent->removeChildComponent (alert);

    // The alert may be inside its own click or key handler: delete it once that has returned.
    std::shared_ptr<AlertComponentBase> removed (alerts.removeAndReturn (alerts.indexOf (alert)));
    // Once this method returns, the lambda holds the last pointer, so the alert dies with the
    // message.
    juce::MessageManager::callAsync ([removed] {});

    if (alerts.isEmpty())
        overlay.setVisible (false);
    else
        moveOverlayBehindOldestAlert();
}
} // namespace halvane::gui
