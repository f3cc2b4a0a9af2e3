#pragma once

#include "helpers/GlobalPosition.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace osmira::panels
{
/** An empty stand-in that keeps a place in the layout for a widget built elsewhere. */
class PanelPlaceholder : public juce::Component, public helpers::GlobalPosition<PanelPlaceholder>
{
public:
    PanelPlaceholder (const juce::String& name, int width, int height)
    {
        setName (name);
        setSize (width, height);
        setInterceptsMouseClicks (false, false);
    }
};
} // namespace osmira::panels
