#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::ptb
{
class LookAndFeel;

/** The mix-in every browser widget derives from first: the browser look-and-feel it reads its fonts,
    colours and sizes from. Widgets never fetch one themselves; their owner assigns it and hands it
    down the component tree with propagateToChildren(). Message thread. */
class GUI_Base
{
public:
    virtual ~GUI_Base() = default;

    /** Called after `lookAndFeel` changed: re-read fonts, colours and row heights here. */
    virtual void updateLookAndFeel() {}

    /** Hands this object's look-and-feel to every direct child of `parent` that is a browser widget,
        lets it update, then recurses into that child's own component. Plain components end the walk
        below them. */
    void propagateToChildren (juce::Component& parent);

    /** Lays out a browser list and gives its scroll bar `proportionOfWidth` of the list's width as
        thickness (the look-and-feel's default when that rounds to nothing). */
    static void layOutList (juce::ListBox& list, float proportionOfWidth);

    /** The arrow keys between browser columns: Left moves the keyboard focus to the previous
        column unless this is the leftmost (`columnPosition` -1), Right to the next unless this is
        the rightmost (1). True for those two keys, which are consumed even at the edges. */
    static bool moveFocusBetweenColumns (juce::Component& column, const juce::KeyPress& key, int columnPosition);

    /** The look-and-feel, reachable without naming the member (components have a private one of
        the same name). */
    LookAndFeel* getBrowserLookAndFeel() const noexcept { return lookAndFeel; }
    void setBrowserLookAndFeel (LookAndFeel* newLookAndFeel) noexcept { lookAndFeel = newLookAndFeel; }

    /** Not owned; null until an owner assigns one. */
    LookAndFeel* lookAndFeel = nullptr;

    /** The component whose children receive the look-and-feel; set by top-level owners. Not owned. */
    juce::Component* component = nullptr;
};
} // namespace halvane::ptb
