#include "editor/EditorTooltipWindow.h"

namespace osmira::components
{
EditorTooltipWindow::EditorTooltipWindow (juce::Component* parent) : juce::TooltipWindow (parent)
{
    setOpaque (false);
    watch.callback = [this] { return checkTimeout(); };
}

void EditorTooltipWindow::setTimeout (int milliseconds)
{
    timeoutMs = juce::jmax (1, milliseconds);
}

bool EditorTooltipWindow::checkTimeout()
{
    if (!isVisible())
        return true;

    // The tip moves on to the next control without hiding in between: its time starts again.
    const auto now = juce::Time::getMillisecondCounter();
    auto* underPointer = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    if (underPointer != shownFor.getComponent())
    {
        shownFor = underPointer;
        shownSince = now;
    }

    if (now - shownSince < (juce::uint32) timeoutMs)
        return false;

    timedOutFor = shownFor;
    hideTip();
    return true;
}

juce::String EditorTooltipWindow::getTipFor (juce::Component& component)
{
    // The framework also asks that this process be the one with the keyboard; the window of the
    // component under the pointer is ours (the framework checks that), which is enough here.
    if (&component != timedOutFor.getComponent())
        timedOutFor = nullptr;
    else
        return {};

    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() || component.isCurrentlyBlockedByAnotherModalComponent())
        return {};

    if (auto* client = dynamic_cast<juce::TooltipClient*> (&component))
        return client->getTooltip();
    return {};
}

void EditorTooltipWindow::visibilityChanged()
{
    juce::TooltipWindow::visibilityChanged();

    if (isVisible())
    {
        shownFor = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
        shownSince = juce::Time::getMillisecondCounter();
        watch.startTimer (50);
    }
    else
    {
        watch.stopTimer();
    }
}
} // namespace osmira::components
