#pragma once

#include "HV_Shared_Lib/gui/AlertManager.h"
#include "HV_Shared_Lib/gui/AlertWithTextbox.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::gui
{
/** What the user is told when no program took what was handed to the desktop (the manual's web
    address, a folder to show): an alert that says so, with the address or path beneath it, read-only
    and selected, ready to copy. Every such failure is reported through here. Message thread. */
class UnopenedLinkAlert
{
public:
    /** Shows the alert over `alerts` with one "Close" button. */
    static AlertWithTextbox* show (AlertManager& alerts, const juce::String& title, const juce::String& message, const juce::String& link);
};
} // namespace halvane::gui
