#pragma once

#include "ArtManifest.h"
#include "ArtStyle.h"

#include <juce_graphics/juce_graphics.h>

namespace osmira::artgen
{
/** Where a frame sits in its strip. With interleaving, frames are grouped by step: step 0 in all
    its variants (normal, pressed, ...), then step 1, and so on. */
struct FrameInfo
{
    int index = 0; // frame number in the strip
    int step = 0;  // value step, 0 ... steps - 1
    int steps = 1;
    int variant = 0; // 0 ... variants - 1 (e.g. 0 normal, 1 pressed)
    int variants = 1;

    /** The step as a proportion 0 ... 1 (0 for a single step). */
    float getProportion() const noexcept { return steps > 1 ? static_cast<float> (step) / static_cast<float> (steps - 1) : 0.0f; }
};

/** What a painter may read besides its entry: the whole manifest (shared layouts), the style and
    the value texts of the parameters the dropdowns show. */
struct PaintContext
{
    const ArtManifest& manifest;
    const ArtStyle& style;
    const juce::var& choiceTexts; // parameter id -> its value texts (from --texts), or void
};

/** Draws the frames of one kind of image. The graphics context is set up so that the frame
    occupies (0, 0, entry.frameWidth, entry.frameHeight) and is cleared (transparent, or black for
    opaque images). Painters must be deterministic: the same entry gives the same pixels. */
class Painter
{
public:
    virtual ~Painter() = default;
    virtual void paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo& frame,
                             const PaintContext& context) const = 0;
};
} // namespace osmira::artgen
