#pragma once

#include "Painter.h"

namespace osmira::artgen
{
/** Round LEDs and rows of them: small domes, dark in the LED's hue when off, a bright core with
    a soft halo inside the frame when lit.

    Options: "count" (LEDs in a row across the frame, 1 by default), "colour" ("layerA" by
    default), "diameter" (of one dome), "offsetX" (shift of a single LED from the centre, to keep
    clear of an edge that clips it). A single LED is lit in its last frame; in a row the frame's
    step lights that LED (frame 0 the leftmost). */
class LedPainter : public Painter
{
public:
    void paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo& frame,
                     const PaintContext& context) const override;

    static void drawLed (juce::Graphics& g, juce::Point<float> centre, float diameter, juce::Colour colour, bool lit);
};
} // namespace osmira::artgen
