#pragma once

#include "Painter.h"

namespace osmira::artgen
{
/** Image dropdowns: a recessed value window showing one choice per frame, in the parameter's own
    value texts (read from the choice texts the build takes from the processor), with a small
    menu mark in the top right corner where a click opens the menu.

    Options: "choices" (the parameter id whose texts to show; the entry's frame count must equal
    the number of texts), "fontSize", "colour" (of the text, "text" by default). */
class DropdownPainter : public Painter
{
public:
    void paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo& frame,
                     const PaintContext& context) const override;
};
} // namespace osmira::artgen
