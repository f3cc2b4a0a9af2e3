/*
 * Helpers shared by the browser widgets for handing down the look-and-feel, laying out lists and
 * moving the keyboard focus.
 */
#include "GUI_Base.h"

namespace halvane::ptb
{
void GUI_Base::propagateToChildren (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* widget = dynamic_cast<GUI_Base*> (child))
        {
            // Assigned first, because updateLookAndFeel() reads it and the recursion hands on the
            // child's own copy.
            widget->lookAndFeel = lookAndFeel;
            widget->updateLookAndFeel();
            widget->propagateToChildren (*child);
        }
    }
}

void GUI_Base::layOutList (juce::ListBox& list, float proportionOfWidth)
{
    // The qualified call bypasses virtual dispatch. An override of resized() that calls this
    // helper, as DirectoryMenu_List has, would otherwise call itself without end.
    list.juce::ListBox::resized();
    const auto thickness = juce::roundToInt (proportionOfWidth * (float)list.getWidth());
    list.getViewport()->setScrollBarThickness (thickness > 0 ? thickness : list.getLookAndFeel().getDefaultScrollbarWidth());
}

bool GUI_Base::moveFocusBetweenColumns (juce::Component& column, const juce::KeyPress& key, int columnPosition)
{
    if (key == juce::KeyPress::leftKey)
    {
        if (columnPosition >= 0)
            column.moveKeyboardFocusToSibling (false);

        return true;
    }

    if (key == juce::KeyPress::rightKey)
    {
        if (columnPosition <= 0)
            column.moveKeyboardFocusToSibling (true);

        return true;
    }

    return false;
}
} // namespace halvane::ptb
