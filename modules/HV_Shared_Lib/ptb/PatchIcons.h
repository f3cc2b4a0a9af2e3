#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace halvane::ptb
{
/** The five small icons of the patch browsers, rendered from inline SVG graphics in black: filled
    heart (favourite), outlined heart (not favourite), alpha (the start-up patch), and three dots
    (menu) at two sizes. Each is a square ARGB image, transparent except for the graphic, which is
    fitted with its proportions kept into the centre half of the square.
    Message thread (SVG parsing builds components' drawables). */
class PatchIcons
{
public:
    enum Index
    {
        favouriteSet = 0,
        favouriteNotSet = 1,
        alphaPatch = 2,
        menuDots = 3,
        largeMenuDots = 4,
        numIcons = 5
    };

    /** Side of each icon, pixels. */
    static int getSide (int index) noexcept { return index == largeMenuDots ? 75 : 50; }

    /** Renders all five icons. */
    static std::array<juce::Image, numIcons> render();

    /** Renders one SVG text into a transparent square of `side` pixels, into the rectangle
        (side/4, side/4, side/2, side/2). An unreadable SVG gives the transparent square. */
    static juce::Image renderSvg (const char* svgText, int side);
};
} // namespace halvane::ptb
