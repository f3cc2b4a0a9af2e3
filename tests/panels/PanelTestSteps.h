#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <set>

namespace osmira::testing
{
/** The distinct values a drag of this knob can rest on (its snapping, then its range's interval),
    sampled finely over its whole range. The knob's shown value is put back, unannounced. */
inline std::set<long> restingValues (juce::Slider& knob, double scale = 1.0e6)
{
    const auto shown = knob.getValue();
    std::set<long> values;
    for (int i = 0; i <= 4000; ++i)
    {
        const auto attempted = knob.getMinimum() + (knob.getMaximum() - knob.getMinimum()) * i / 4000.0;
        knob.setValue (knob.snapValue (attempted, juce::Slider::absoluteDrag), juce::dontSendNotification);
        values.insert (std::lround (knob.getValue() * scale));
    }
    knob.setValue (shown, juce::dontSendNotification);
    return values;
}
} // namespace osmira::testing
