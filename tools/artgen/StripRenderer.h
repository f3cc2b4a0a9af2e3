#pragma once

#include "Painter.h"

namespace osmira::artgen
{
/** Renders all frames of an entry into one image strip and encodes it as PNG. */
class StripRenderer
{
public:
    static juce::Image render (const ArtEntry& entry, const Painter& painter, const PaintContext& context);

    /** The PNG bytes of an image (deterministic: the same pixels give the same bytes). */
    static juce::MemoryBlock encodePng (const juce::Image& image);
};
} // namespace osmira::artgen
