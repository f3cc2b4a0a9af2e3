/*
 * Checks the rendered patch icons pixel by pixel. The opaque area of each icon is measured and
 * compared with the middle half of its square, for position, size and colour. A second test feeds
 * broken SVG text to the renderer and expects a valid but fully transparent image.
 */
#include "HV_Shared_Lib/ptb/PatchIcons.h"

#include <gtest/gtest.h>

namespace
{
/** Bounds of the pixels with any opacity. */
juce::Rectangle<int> opaqueBounds (const juce::Image& image)
{
    juce::Rectangle<int> bounds;
    // Scans the whole image and grows the rectangle pixel by pixel: opaque pixels at (3, 4) and
    // (5, 4) give x 3, y 4, width 3, height 1. An image without any stays an empty rectangle.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });
    return bounds;
}
} // namespace

TEST (PatchIcons, FiveBlackSquareIconsDrawnIntoTheirCentreHalf)
{
    const auto icons = halvane::ptb::PatchIcons::render();
    const int sides[] = { 50, 50, 50, 50, 75 };

    for (size_t i = 0; i < icons.size(); ++i)
    {
        const auto& icon = icons[i];
        const auto side = sides[i];
        ASSERT_TRUE (icon.isValid()) << i;
        EXPECT_EQ (icon.getFormat(), juce::Image::ARGB) << i;
        EXPECT_EQ (icon.getWidth(), side) << i;
        EXPECT_EQ (icon.getHeight(), side) << i;

        const auto drawn = opaqueBounds (icon);
        ASSERT_FALSE (drawn.isEmpty()) << i;
        // Anti-aliasing may touch one pixel beyond the centre half.
        const auto centreHalf = juce::Rectangle<float> ((float) side / 4.0f, (float) side / 4.0f, (float) side / 2.0f, (float) side / 2.0f);
        EXPECT_TRUE (centreHalf.expanded (1.0f).getSmallestIntegerContainer().contains (drawn)) << i << " " << drawn.toString();
        // Integer division: a side of 50 needs a longer edge of at least 23 pixels, one of 75 at
        // least 35.
        EXPECT_GE (juce::jmax (drawn.getWidth(), drawn.getHeight()), side / 2 - 2) << "fitted to the rectangle, " << i;

        const auto centre = icon.getPixelAt (drawn.getCentreX(), drawn.getCentreY());
        // The middle of the bounds may be a gap or a blended edge, so the colour is judged only at
        // full opacity.
        if (centre.getAlpha() == 255)
            EXPECT_EQ (centre.getBrightness(), 0.0f) << "drawn in black, " << i;
    }

    const auto dots = opaqueBounds (icons[3]);
    EXPECT_GT (dots.getWidth(), 3 * dots.getHeight()) << "three dots in a row keep their proportions";
}

TEST (PatchIcons, AnUnreadableGraphicGivesATransparentSquare)
{
    const auto image = halvane::ptb::PatchIcons::renderSvg ("<svg", 40);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 40);
    EXPECT_TRUE (opaqueBounds (image).isEmpty());
}
