#pragma once

#include "Painter.h"

namespace osmira::artgen
{
/** Rotary knob strips: frame 0 at the minimum, the last at the maximum, over a sweep of
    +-"sweep" degrees (150 by default) around 12 o'clock.

    Options: "finish" ("black", "silver" or "white"), "scale" ("min": ticks and a value ring from
    the minimum, "centre": from 12 o'clock, "none": neither), "diameter" (of the knob's skirt,
    as a fraction of the frame, 0.6 by default). */
class KnobPainter : public Painter
{
public:
    void paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo& frame,
                     const PaintContext& context) const override;
};
} // namespace osmira::artgen
