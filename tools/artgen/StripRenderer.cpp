/*
 * Draws an entry's frames one after another into a single image, then packs that image as PNG
 * bytes in memory.
 */
#include "StripRenderer.h"

namespace osmira::artgen
{
juce::Image StripRenderer::render (const ArtEntry& entry, const Painter& painter, const PaintContext& context)
{
    // A software image, so the pixels never depend on a graphics driver.
    juce::Image image (entry.opaque ? juce::Image::RGB : juce::Image::ARGB, entry.getImageWidth(), entry.getImageHeight(), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);

    // The manifest reader guarantees an exact division. With 6 frames and interleave 2 there are 3
    // steps, and index 3 is step 1, variant 1.
    const auto steps = entry.frames / entry.interleave;
    for (int index = 0; index < entry.frames; ++index)
    {
        FrameInfo frame;
        frame.index = index;
        frame.steps = steps;
        frame.step = index / entry.interleave;
        frame.variants = entry.interleave;
        frame.variant = index % entry.interleave;

        const juce::Point<int> origin (entry.horizontal ? index * entry.frameWidth : 0,
                                       entry.horizontal ? 0 : index * entry.frameHeight);
        // setOrigin adds to the current origin, so the state must be restored after each frame;
        // the clip keeps a painter out of neighbouring frames.
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (origin);
        g.reduceClipRegion (0, 0, entry.frameWidth, entry.frameHeight);
        painter.paintFrame (g, entry, frame, context);
    }
    return image;
}

juce::MemoryBlock StripRenderer::encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}
} // namespace osmira::artgen
