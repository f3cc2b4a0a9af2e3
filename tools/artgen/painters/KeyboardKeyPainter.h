#pragma once

#include "Painter.h"

namespace osmira::artgen
{
/** One key of the on-screen keyboard in one state. White keys: ivory with a slight top-to-bottom
    gradient, transparent notches under the black keys with the black keys' shadow beside them, the
    exposed side of the key lit where a neighbour is down; a pressed key darker and shorter.
    Black keys: glossy, with a lighter front edge that shortens when pressed.

    Options (set by KeyboardLayout): "black", "down", and for white keys "leftDown",
    "rightDown", "notches" ([[from, to]] in key pixels) and "blackLength". */
class KeyboardKeyPainter : public Painter
{
public:
    void paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo& frame,
                     const PaintContext& context) const override;
};
} // namespace osmira::artgen
