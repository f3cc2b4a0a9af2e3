#pragma once

#include "Painter.h"

namespace osmira::artgen
{
/** The extension panel's ground (a darker tray under the front panel's lip) and, with the
    option "separator": true, its transparent separator frame around the effect sections. */
class ExtensionPanelPainter : public Painter
{
public:
    void paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo& frame,
                     const PaintContext& context) const override;

    /** The tray ground, also drawn at the top of the extended background. */
    static void paintGround (juce::Graphics& g, juce::Rectangle<float> area);
};
} // namespace osmira::artgen
