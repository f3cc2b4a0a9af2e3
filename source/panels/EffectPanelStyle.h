#pragma once

#include "components/Labeled.h"

#include <memory>
#include <vector>

namespace osmira::panels
{
/** What the Delay and Reverb panels share: their background, group labels and captioned knobs laid
    out from a table. */
struct EffectPanelStyle
{
    using Knob = components::Labeled<components::Slider>;

    /** A captioned vector knob: caption below, parameter, anchor. */
    struct KnobSpec
    {
        const char* caption;
        const char* parameterID;
        int x;
        int y;
    };

    static inline const juce::String background { "backgrounds/fx-delay-reverb-panel.png" };
    static constexpr juce::Point<int> backgroundSize { 410, 271 };

    /** A group label ("TIME", "MOD"): legend font, the light legend colour, centred. */
    static void styleGroupLabel (juce::Label& label, const juce::String& text);

    /** The knobs of a table, in table order. */
    static std::vector<std::unique_ptr<Knob>> makeKnobs (const std::vector<KnobSpec>& specs, Parameters& parameters);

    /** Places the knobs of a table at their anchors (x less half their extra width, y). */
    static void placeKnobs (const std::vector<KnobSpec>& specs, const std::vector<std::unique_ptr<Knob>>& knobs);

    /** Places a captioned control by its anchor: x less half its extra width, y. */
    template <typename Labeled>
    static void placeAtAnchor (Labeled& control, int x, int y)
    {
        control.setTopLeftPosition (x - control.getExtraWidth() / 2, y);
    }
};
} // namespace osmira::panels
