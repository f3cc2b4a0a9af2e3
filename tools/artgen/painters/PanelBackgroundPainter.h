#pragma once

#include "Painter.h"

namespace osmira::artgen
{
/** The editor's background: panel ground, then everything a layout of the manifest lists
    (wells, raised sections with titles, engraved rules, legends, texts and brand marks).

    Options: "layout" (name in the manifest's "layouts"), "offsetY" (where the layout's origin
    lies in the image; above it, in the extended background, the extension panel's ground is
    drawn as "extension-panel" draws it). */
class PanelBackgroundPainter : public Painter
{
public:
    void paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo& frame,
                     const PaintContext& context) const override;

    /** Draws a layout at the graphics context's origin. */
    static void paintLayout (juce::Graphics& g, const juce::var& layout, const ArtStyle& style);
};
} // namespace osmira::artgen
