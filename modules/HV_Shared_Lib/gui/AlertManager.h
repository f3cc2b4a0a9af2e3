#pragma once

#include "HV_Shared_Lib/gui/AlertOverlayComponent.h"
#include "HV_Shared_Lib/gui/AlertWithButtons.h"
#include "HV_Shared_Lib/gui/AlertWithTextbox.h"
#include "HV_Shared_Lib/gui/AlertWithThread.h"

#include <memory>

namespace halvane::gui
{
/** Shows in-window alerts over one parent component, newest on top, with a transparent overlay
    behind the oldest that blocks input to the rest of the parent. It owns every alert and deletes
    it once it hides itself (button, Escape) or its job has finished; the deletion is posted, so an
    alert is never deleted inside its own click or key handler. No call waits: answers come back
    through callbacks on the message thread. Message thread only. */
class AlertManager : public juce::ComponentListener, public AlertWithThread::Listener
{
public:
    /** `lookAndFeel` draws the alerts (owned; null leaves them to the parent's look-and-feel). */
    explicit AlertManager (juce::Component* parent, std::unique_ptr<juce::LookAndFeel> lookAndFeel = nullptr);

    /** Deletes every standing alert (a running job is stopped cooperatively and awaited). */
    ~AlertManager() override;

    /** Deletes every standing alert now: a running job is stopped cooperatively and awaited, and its
        `finished` runs before this returns. An owner calls this first when it goes, while everything
        a finishing step may touch still exists. */
    void closeAllAlerts();

    /** Moves the manager to another parent; the alerts of the old one are deleted. */
    void setParentComponent (juce::Component* newParent);

    AlertWithButtons* showAlertWithButtons (juce::String title, juce::String message, AlertWithButtons::Callback callback,
                                            juce::StringArray buttonTexts);
    AlertWithTextbox* showAlertWithTextbox (juce::String title, juce::String message, AlertWithButtons::Callback callback,
                                            juce::StringArray buttonTexts);
    AlertWithThread* showAlertWithThread (juce::String title, AlertWithThread::Job job, std::function<void()> finished);

    /** Alerts standing now, oldest first. */
    int getNumAlerts() const noexcept { return alerts.size(); }
    AlertComponentBase* getAlert (int index) const noexcept { return alerts[index]; }

    AlertOverlayComponent& getOverlay() noexcept { return overlay; }
    juce::Component* getParentComponent() const noexcept { return parent; }

    /** Centred in the parent: half its width and 35 % of its height. */
    virtual juce::Rectangle<int> getAlertBounds() const;

    /** The top-right corner of the parent, for short notifications. */
    virtual juce::Rectangle<int> getNotificationBounds() const;

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component&) override;

    /** A parent deleted before the manager takes its alerts with it; the manager then shows nothing. */
    void componentBeingDeleted (juce::Component&) override;
    void alertWithThreadFinished (AlertWithThread*) override;

protected:
    /** Puts the overlay directly behind the oldest alert. */
    void moveOverlayBehindOldestAlert();

    juce::OwnedArray<AlertComponentBase> alerts;
    juce::Component* parent = nullptr;
    AlertOverlayComponent overlay;
    std::unique_ptr<juce::LookAndFeel> lookAndFeel;

private:
    template <typename Alert> Alert* showTopAlert (std::unique_ptr<Alert> alert);

    void attachToParent();
    void detachFromParent();
    void removeAlert (AlertComponentBase* alert);

    JUCE_DECLARE_NON_COPYABLE (AlertManager)
};
} // namespace halvane::gui
