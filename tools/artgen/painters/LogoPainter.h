#pragma once

#include "Painter.h"

namespace osmira::artgen
{
/** A logo on a transparent ground. Options: "mark" ("maker" for the Halvane wordmark with its
    accent dot, "product" for the Osmira name), "colour", "padding" (fraction of the height kept
    free on every side) and, for the product, an optional "tagline" set under the name. */
class LogoPainter : public Painter
{
public:
    void paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo& frame,
                     const PaintContext& context) const override;
};
} // namespace osmira::artgen
