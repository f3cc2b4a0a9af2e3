#pragma once

#include "Painter.h"

namespace osmira::artgen
{
/** Backgrounds of the smaller panels placed over the front and extension panels: a raised section
    (effect slots, delay and reverb, cross-modulation, the arpeggiator and chord page, the
    sample-and-hold view) or smoked glass (the layers row), with optional recessed insets.

    Options: "style" ("section" or "glass"), "title", "titleBarHeight" (a darker title bar the
    panel's header controls sit on; 0 for none), "insets" ([[x, y, w, h]] recessed areas). */
class SectionPanelPainter : public Painter
{
public:
    void paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo& frame,
                     const PaintContext& context) const override;
};

/** Small single marks: the knob icons' rise and fall arrows, the keyboard's split marker and the
    delay and reverb panels' binding line. Option "shape": "rise-arrow", "fall-arrow",
    "split-thumb" or "binding-line". */
class MarkPainter : public Painter
{
public:
    void paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo& frame,
                     const PaintContext& context) const override;
};
} // namespace osmira::artgen
