#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::gui
{
/** The layer behind the alerts that blocks mouse input to the components under it; with an alpha
    above 0 it also dims them. */
class AlertOverlayComponent : public juce::Component
{
public:
    void paint (juce::Graphics&) override;

    float alpha = 0.0f;
};
} // namespace halvane::gui
