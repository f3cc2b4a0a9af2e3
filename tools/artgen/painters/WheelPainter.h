#pragma once

#include "Painter.h"

namespace osmira::artgen
{
/** Pitch and modulation wheels: a ribbed rubber cylinder in a dark well, seen from the front, the
    ribs rolling with the frame (frame 0 at the minimum, the wheel turned towards the player).

    Options: "centreX" (the wheel's centre in the frame, to leave a margin where the panel clips
    it), "width" (of the cylinder), "centreMark" (a light band across the middle frame's centre,
    for the pitch wheel), "travel" (degrees the surface turns over the whole range). */
class WheelPainter : public Painter
{
public:
    void paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo& frame,
                     const PaintContext& context) const override;
};
} // namespace osmira::artgen
