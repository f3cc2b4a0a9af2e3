#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace osmira::panels
{
/** The look shared by the Delay and Reverb panels: their background and their group labels. */
struct EffectPanelStyle
{
    static inline const juce::String background { "backgrounds/fx-delay-reverb-panel.png" };

    /** A group label ("TIME", "MOD"): small caption font, layer-A red, centred. */
    static void styleGroupLabel (juce::Label& label, const juce::String& text);

    /** Places a captioned control by its anchor: x less half its extra width, y. */
    template <typename Labeled>
    static void placeAtAnchor (Labeled& control, int x, int y)
    {
        control.setTopLeftPosition (x - control.getExtraWidth() / 2, y);
    }
};
} // namespace osmira::panels
