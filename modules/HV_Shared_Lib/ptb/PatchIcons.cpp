/*
 * Draws the browser icons from SVG texts held as constants. render() pairs each text with the side
 * from getSide() and hands both to renderSvg(), which parses the text and paints it into a new
 * image. Nothing is cached, so each call to render() parses and draws again.
 */
#include "PatchIcons.h"

#include "HV_Shared_Lib/gui/SvgDrawable.h"

#include <cstring>

namespace halvane::ptb
{
namespace
{
// Canvas sizes as the browsers' layout expects them: hearts 50 x 45 and 50 x 44, alpha 50 x 49,
// dots 33 x 8.
const char* const heartFilled = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 50 45" width="50" height="45">
<path fill="#000000" d="M25 44 L4.5 23.5 C-1.5 17 -0.5 6 8 2.3 C14.5 -0.5 21 2 25 8 C29 2 35.5 -0.5 42 2.3 C50.5 6 51.5 17 45.5 23.5 Z"/></svg>)";

const char* const heartOutlined = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 50 44" width="50" height="44">
<path fill="none" stroke="#000000" stroke-width="3" stroke-linejoin="round"
 d="M25 41 L6 22 C1 16.5 2 7.5 9 4.5 C14.5 2 20.5 4 25 10 C29.5 4 35.5 2 41 4.5 C48 7.5 49 16.5 44 22 Z"/></svg>)";

const char* const alphaLetter = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 50 49" width="50" height="49">
<path fill="none" stroke="#000000" stroke-width="5" stroke-linecap="round"
 d="M42 8 C38 28 31 44 17 44 C8 44 4 37 4 28 C4 16 11 6 21 6 C33 6 35 26 39 37 C41 43 44 45 47 44"/></svg>)";

const char* const threeDots = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 33 8" width="33" height="8">
<circle fill="#000000" cx="4" cy="4" r="4"/><circle fill="#000000" cx="16.5" cy="4" r="4"/>
<circle fill="#000000" cx="29" cy="4" r="4"/></svg>)";
} // namespace

// The image is cleared on creation, so it can be returned as it is when parsing fails. With side
// 50 the graphic gets the rectangle (12.5, 12.5, 25, 25), and the 50 x 45 heart is scaled by half
// to 25 x 22.5.
juce::Image PatchIcons::renderSvg (const char* svgText, int side)
{
    juce::Image image (juce::Image::ARGB, side, side, true);

    const auto drawable = gui::SvgDrawable::create (svgText, std::strlen (svgText));

    if (drawable == nullptr)
        return image;

    // Divided as float: whole numbers would turn 12.5 into 12 and move the graphic off centre.
    const auto quarter = (float) side / 4.0f;
    juce::Graphics g (image);
    drawable->drawWithin (g, { quarter, quarter, (float) side / 2.0f, (float) side / 2.0f }, juce::RectanglePlacement::centred, 1.0f);
    return image;
}

std::array<juce::Image, PatchIcons::numIcons> PatchIcons::render()
{
    // The order must match the enum Index, whose values are the positions in this array. Both dot
    // icons share one text and differ only in side, 50 and 75.
    return { renderSvg (heartFilled, getSide (favouriteSet)), renderSvg (heartOutlined, getSide (favouriteNotSet)),
             renderSvg (alphaLetter, getSide (alphaPatch)), renderSvg (threeDots, getSide (menuDots)),
             renderSvg (threeDots, getSide (largeMenuDots)) };
}
} // namespace halvane::ptb
