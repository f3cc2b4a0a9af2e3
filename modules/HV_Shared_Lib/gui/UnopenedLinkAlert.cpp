/*
 * Shows an alert whose text box holds the link. Its button callback does nothing, and the returned
 * pointer is null when the manager supplies no alert.
 */
#include "HV_Shared_Lib/gui/UnopenedLinkAlert.h"

namespace halvane::gui
{
AlertWithTextbox* UnopenedLinkAlert::show (AlertManager& alerts, const juce::String& title, const juce::String& message,
                                           const juce::String& link)
{
    auto* alert = alerts.showAlertWithTextbox (title, message, [] (AlertWithButtons*, juce::TextButton*) {}, { "Close" });

    if (alert != nullptr)
        alert->showReadOnlyText (link);

    return alert;
}
} // namespace halvane::gui
