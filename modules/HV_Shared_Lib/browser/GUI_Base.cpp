#include "GUI_Base.h"

namespace halvane::ptb
{
void GUI_Base::propagateToChildren (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* widget = dynamic_cast<GUI_Base*> (child))
        {
            widget->lookAndFeel = lookAndFeel;
            widget->updateLookAndFeel();
            widget->propagateToChildren (*child);
        }
    }
}
} // namespace halvane::ptb
