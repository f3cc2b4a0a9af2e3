// The framework declares its X window system only when asked to, before its first header; this file
// is compiled on its own (not batched) for that reason.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/WindowEventWaker.h"

WindowEventWaker::WindowEventWaker (juce::Component& watchedComponent)
    : watched (watchedComponent), vBlank (&watchedComponent, [this] { handleVBlank(); })
{
}

void WindowEventWaker::handleVBlank()
{
#if JUCE_LINUX || JUCE_BSD
    auto* peer = watched.getPeer();
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr)
        return;

    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // only what is already queued is counted: no call to the server, nothing read here
    if (x11->xEventsQueued (display, QueuedAlready) == 0)
        return;

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = (::Window) peer->getNativeHandle();
    event.xclient.message_type = 0; // no type: the framework's windows ignore it
    event.xclient.format = 32;
    x11->xSendEvent (display, event.xclient.window, False, NoEventMask, &event);
    x11->xFlush (display);
#endif
}
