#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::gui
{
/** A dark translucent rounded panel laid over parts of the editor (behind the patch browser).
    The owner sets `opacity` and `cornerSize` after construction. Message thread. */
class TranslucentOverlay : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;

    float opacity = 0.0f;
    float cornerSize = 0.0f;
};
} // namespace halvane::gui
