#pragma once

#include "Painter.h"

namespace osmira::artgen
{
/** Numeric seven-segment displays behind dark glass: frame i shows the number "first" + i, the
    lit segments in the display's colour and the unlit ones faintly visible.

    Options: "first" (the number of frame 0), "digits" (digit positions, right-aligned),
    "colour" ("layerA" by default). */
class SegmentDisplayPainter : public Painter
{
public:
    void paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo& frame,
                     const PaintContext& context) const override;
};
} // namespace osmira::artgen
