#pragma once

// The framework first: Xlib's macros would break its headers.
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <cstdlib>

namespace osmira::testing
{
/** A bare virtual display (Xvfb) has no window manager: the window-manager atoms that the framework
    only looks up do not exist yet, and setting a property named by a missing atom is an X error that
    ends the process. Creating them first, as any window manager does, and keeping X errors from
    ending the program is all it takes. Call before anything opens the display. */
inline void prepareVirtualDisplay()
{
    if (auto* display = XOpenDisplay (nullptr))
    {
        for (const auto* name :
             {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_PID",
              "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
              "_NET_WM_ALLOWED_ACTIONS", "_MOTIF_WM_HINTS", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_XEMBED", "_XEMBED_INFO"})
            XInternAtom (display, name, False);

        XSync (display, False);
        XCloseDisplay (display);
    }
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}

/** Whether tests that open real windows run here: CTest sets OSMIRA_WINDOW_TESTS for their entries,
    which run under xvfb-run, and the display must answer. Prepares that display first. */
inline bool windowTestsEnabled()
{
    if (std::getenv ("OSMIRA_WINDOW_TESTS") == nullptr)
        return false;

    prepareVirtualDisplay();
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace osmira::testing
