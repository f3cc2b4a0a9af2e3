#pragma once

#include "Painter.h"

namespace osmira::artgen
{
/** The header and footer strips: the bar colour with the vertical gradient the editor paints
    (option "stops": [[position, colour], ...]), a fine highlight along the top, an edge towards
    the panel (option "edge": "top" or "bottom"), and optional recessed "wells" [[x, y, w, h], ...]. */
class BarPainter : public Painter
{
public:
    void paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo& frame,
                     const PaintContext& context) const override;
};
} // namespace osmira::artgen
