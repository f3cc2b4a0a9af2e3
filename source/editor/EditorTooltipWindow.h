#pragma once

#include "HV_Shared_Lib/gui/Timer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace osmira::components
{
/** The tooltips of the editor's controls ("Tuning", "Undo", "Assign CC"): the framework's tooltip
    window inside the editor, shown when the pointer rests on a control of the editor's window, also
    while another window has the keyboard (a plug-in's window seldom has it, and an X display without
    a window manager gives it to none), and hidden again after the user's time-out. A tip that timed
    out shows again once the pointer has left its control. Message thread. */
class EditorTooltipWindow : public juce::TooltipWindow
{
public:
    static constexpr int defaultTimeoutMs = 2000;

    explicit EditorTooltipWindow (juce::Component* parent);

    /** How long a tip stays while the pointer rests on its control. */
    void setTimeout (int milliseconds);
    int getTimeout() const noexcept { return timeoutMs; }

    juce::String getTipFor (juce::Component& component) override;
    void visibilityChanged() override;

private:
    /** While a tip shows: hides it once it has shown as long as the time-out for the same control. */
    bool checkTimeout();

    int timeoutMs = defaultTimeoutMs;
    halvane::Timer watch;
    juce::Component::SafePointer<juce::Component> shownFor, timedOutFor;
    juce::uint32 shownSince = 0;
};
} // namespace osmira::components
