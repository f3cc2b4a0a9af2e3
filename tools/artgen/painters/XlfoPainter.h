#pragma once

#include "Painter.h"

namespace osmira::artgen
{
/** The cross-modulation LFO scope's controls: waveform buttons (frames normal, hovered,
    selected), the arrows at its edges (normal, lit) and the grid the buttons sit on.

    Options: "shape" ("sine", "triangle", "ramp-up", "ramp-down", "square", "unipolar-square",
    "noise", "random-sine", "arrow-left", "arrow-right" or "grid"), "accent" (the lit colour,
    "layerA" by default), "columns" and "rows" of the grid. */
class XlfoPainter : public Painter
{
public:
    void paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo& frame,
                     const PaintContext& context) const override;
};
} // namespace osmira::artgen
