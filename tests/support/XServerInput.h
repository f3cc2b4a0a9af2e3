#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <set>

// X11 names two event types as macros that would replace the framework's class names.
#undef KeyPress
#undef KeyRelease

namespace osmira::testing
{
/** The pointer and keyboard of the X server the test's windows are on, driven through XTEST, so
    every click and key press travels the way a user's does. Link X11 and Xtst, and include this
    header after every other one: the X headers define macros (KeyPress, None) that clash with names
    in the framework's headers. */
class XServerInput
{
public:
    XServerInput() : display (XOpenDisplay (nullptr))
    {
        int event = 0, error = 0, major = 0, minor = 0;
        available = display != nullptr && XTestQueryExtension (display, &event, &error, &major, &minor);
    }

    ~XServerInput()
    {
        if (display == nullptr)
            return;
        for (auto key : heldKeys)
            XTestFakeKeyEvent (display, key, False, CurrentTime);
        // Later tests in this process send their own events: leave no button down and the pointer
        // off their windows, in the screen's corner.
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XTestFakeMotionEvent (display, -1, 0, 0, CurrentTime);
        XFlush (display);
        XCloseDisplay (display);
    }

    XServerInput (const XServerInput&) = delete;
    XServerInput& operator= (const XServerInput&) = delete;

    bool isAvailable() const { return available; }

    /** Moves the pointer to a point in the framework's screen coordinates. */
    void moveTo (juce::Point<int> screenPoint)
    {
        lastPoint = juce::Desktop::getInstance().getDisplays().logicalToPhysical (screenPoint);
        XTestFakeMotionEvent (display, -1, lastPoint.x, lastPoint.y, CurrentTime);
        XFlush (display);
    }

    /** Moves the pointer by one pixel and back in turns. The framework may leave events that its
        own X calls fetched waiting until the next one arrives, as the small movements of a hand
        always bring; a test that waits for an effect of its input nudges the pointer so. */
    void nudge()
    {
        nudged = ! nudged;
        XTestFakeMotionEvent (display, -1, lastPoint.x + (nudged ? 1 : 0), lastPoint.y, CurrentTime);
        XFlush (display);
    }

    /** Returns once the server has handled everything sent so far and sent out the events it made. */
    void sync() { XSync (display, False); }

    void leftButton (bool down)
    {
        XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
        XFlush (display);
    }

    /** Presses or releases one key; false when the keyboard has no key for it. */
    bool key (KeySym symbol, bool down)
    {
        const auto code = XKeysymToKeycode (display, symbol);
        if (code == 0)
            return false;
        XTestFakeKeyEvent (display, code, down ? True : False, CurrentTime);
        XFlush (display);
        if (down)
            heldKeys.insert (code);
        else
            heldKeys.erase (code);
        return true;
    }

    /** Whether a window manager runs on the display (it names itself on the root window). */
    bool hasWindowManager()
    {
        const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == 0)
            return false;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        const auto found = XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, AnyPropertyType, &type,
                                               &format, &count, &left, &data) == Success
                           && count > 0;
        if (data != nullptr)
            XFree (data);
        return found;
    }

    /** Where a top-level window of the framework lies on screen with everything a window manager put
        around it (its frame), as the X server has it, in the framework's screen coordinates; and
        whether a window manager framed it already (without one it never does). */
    struct OuterWindow
    {
        juce::Rectangle<int> bounds;
        bool framed = false;
    };

    OuterWindow getOuterWindow (juce::ComponentPeer& peer)
    {
        auto window = (Window) (juce::pointer_sized_int) peer.getNativeHandle();
        const auto root = DefaultRootWindow (display);
        OuterWindow outer;

        // The window manager's frame is the root's child that holds the window.
        for (;;)
        {
            Window rootOfTree = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree (display, window, &rootOfTree, &parent, &children, &count) == 0)
                break;
            if (children != nullptr)
                XFree (children);
            if (parent == root || parent == 0)
                break;
            window = parent;
            outer.framed = true;
        }

        XWindowAttributes attributes;
        int x = 0, y = 0;
        Window child = 0;
        if (XGetWindowAttributes (display, window, &attributes) == 0
            || ! XTranslateCoordinates (display, window, root, 0, 0, &x, &y, &child))
            return outer;

        const auto edge = attributes.border_width;
        outer.bounds = juce::Desktop::getInstance().getDisplays().physicalToLogical (
            juce::Rectangle<int> (x - edge, y - edge, attributes.width + 2 * edge, attributes.height + 2 * edge));
        return outer;
    }

private:
    Display* display = nullptr;
    bool available = false;
    std::set<KeyCode> heldKeys;
    juce::Point<int> lastPoint;
    bool nudged = false;
};
} // namespace osmira::testing
