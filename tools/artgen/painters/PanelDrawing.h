#pragma once

#include "ArtStyle.h"

#include <juce_graphics/juce_graphics.h>

namespace osmira::artgen
{
/** The drawing vocabulary shared by the panel painters: brushed panel ground, raised sections
    with title bars, recessed wells, legends and brand marks, all lit from the top left. */
class PanelDrawing
{
public:
    /** Fills an area with the panel colour, a little brighter towards the top left. */
    static void fillPanelGround (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour base);

    /** A raised section with a drop shadow, a fine bevel and, when title is not empty, a darker
        title bar of titleBarHeight carrying the title in Oswald capitals of titleSize (0: sized by the
        bar), their ink centred in the bar. */
    static void drawSection (juce::Graphics& g, const ArtStyle& style, juce::Rectangle<float> bounds, const juce::String& title,
                             float titleBarHeight, float titleSize = 0.0f);

    /** A recessed area (keyboard bed, wheel well, display) in the near-black display colour. */
    static void drawWell (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius, juce::Colour fill);

    /** A recessed cross-head screw of the given diameter. */
    static void drawScrew (juce::Graphics& g, juce::Point<float> centre, float diameter, float turn);

    /** Text centred on centreX with its top at y. */
    static void drawLegend (juce::Graphics& g, const juce::Font& font, const juce::String& text, float centreX, float top,
                            juce::Colour colour);

    /** A thin engraved line from x1 to x2 at y with a caption centred on it (or none). */
    static void drawCaptionedRule (juce::Graphics& g, const juce::Font& font, const juce::String& caption, float x1, float x2,
                                   float y, juce::Colour colour);

    /** The product name set in wide-tracked Oswald capitals, fitted to the area's height. */
    static void drawProductMark (juce::Graphics& g, const ArtStyle& style, juce::Rectangle<float> area, juce::Colour colour,
                                 juce::Justification justification);

    /** The maker's wordmark: "halvane" in Sintony bold with an accent dot in layer A red. */
    static void drawMakerMark (juce::Graphics& g, const ArtStyle& style, juce::Rectangle<float> area, juce::Colour colour,
                               juce::Justification justification);

    /** A font with extra letter spacing, as engraved panel lettering has. */
    static juce::Font tracked (juce::Font font, float tracking);

    /** The height of the font's capital letters (the ink of "H"). */
    static float capHeightOf (const juce::Font& font);

    /** One line of capitals whose ink is centred vertically in `area`, placed across it by
        `justification` (left, centre or right). */
    static void drawCaps (juce::Graphics& g, const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                          juce::Justification justification);

    /** The largest font of `role` for one line of capitals at most `capHeight` tall that fits
        `width`, narrowed down to `narrowest` of its width before it gets smaller. */
    static juce::Font fitCaps (const ArtStyle& style, const juce::String& role, const juce::String& text, float capHeight, float width,
                               float tracking, float narrowest = 0.82f);
};
} // namespace osmira::artgen
