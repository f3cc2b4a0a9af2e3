#pragma once

#include "components/TopLevel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace osmira::helpers
{
/** Places a component (T, which derives from this) by coordinates of the front panel's space,
    whatever panel it is nested in; without a front panel above it the coordinates are local. */
template <typename T>
class GlobalPosition
{
public:
    virtual ~GlobalPosition() = default;

    virtual void setGlobalPosition (int x, int y)
    {
        auto& self = static_cast<juce::Component&> (static_cast<T&> (*this));
        auto* parent = self.getParentComponent();
        juce::Component* topLevel = nullptr;
        for (auto* c = parent; c != nullptr; c = c->getParentComponent())
            if (dynamic_cast<components::TopLevel*> (c) != nullptr)
            {
                topLevel = c;
                break;
            }

        auto position = juce::Point<int> (x, y);
        if (topLevel != nullptr && topLevel != parent)
            position = parent->getLocalPoint (topLevel, position);
        self.setBounds (position.x, position.y, self.getWidth(), self.getHeight());
    }
};
} // namespace osmira::helpers
