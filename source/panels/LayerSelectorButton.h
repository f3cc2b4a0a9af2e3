#pragma once

#include "components/IncButton.h"

namespace osmira::panels
{
/** The layer-mode stepper: cycles "LayerMode" through A, B and Stack (Split and Alternate have
    switches of their own, and a click from either goes back to A). Its strip is cut from the
    two-LED stepper so that A lights the first LED, B the second, Stack both and the other modes
    none. Message thread. */
class LayerSelectorButton : public components::IncButton
{
public:
    static constexpr int twoLedWhite = 3;

    explicit LayerSelectorButton (Parameters& parameters);

    int nextValue() override;

    /** The re-stacked strip: the three lit states of the source strip, then its unlit state for
        every further mode (clipped to `count` states of two frames each). */
    static juce::Image restackStrip (const juce::Image& source, int count);
};
} // namespace osmira::panels
