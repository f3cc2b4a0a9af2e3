/*
 * Drawing routines for panel surfaces, hardware and lettering, shared by the painters and free of
 * state of their own. Surfaces get their depth from layers painted in a set order, with shadows
 * first, then fills, then edges, all lit from the top left. Lettering is either drawn with a font
 * or, for the brand marks, turned into outlines that are measured, scaled and placed as shapes.
 * Many routines leave their last colour, fill or font set in the graphics context, so callers
 * should set their own before drawing.
 */
#include "PanelDrawing.h"

namespace osmira::artgen
{
namespace
{
// One light source, top left: highlights on upper-left edges, shadows down and right.
const juce::Colour highlight = juce::Colours::white.withAlpha (0.07f);
const juce::Colour edgeShadow = juce::Colours::black.withAlpha (0.55f);

// Puts the baseline at y = 0 and the start at x = 0, so the outlines made from it lie mostly at
// negative y.
juce::GlyphArrangement arrangeLine (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs;
}
} // namespace

// Works on its own copy, so the caller's font is unchanged. The tracking is a fraction of the font
// height: 0.05 at height 20 adds 1 px per letter.
juce::Font PanelDrawing::tracked (juce::Font font, float tracking)
{
    font.setExtraKerningFactor (tracking);
    return font;
}

// Measures the outline of a flat letter, because a font's height also includes the room above and
// below the capitals.
float PanelDrawing::capHeightOf (const juce::Font& font)
{
    juce::Path letter;
    arrangeLine (font, "H").createPath (letter);
    return letter.getBounds().getHeight();
}

// Centres the capitals themselves rather than the font's box, which would set them off the middle.
// Only the horizontal flags of the justification count, and without "centred" or "right" the text
// starts at the left. The colour is the one already set in g.
void PanelDrawing::drawCaps (juce::Graphics& g, const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                             juce::Justification justification)
{
    const auto width = font.getStringWidthFloat (text);
    auto x = area.getX();
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = area.getCentreX() - width * 0.5f;
    else if (justification.testFlags (juce::Justification::right))
        x = area.getRight() - width;

    g.setFont (font);
    // Half a cap height below the middle is the baseline: a centre of 12 and capitals of 14 give
    // 19. Rounding keeps the start on whole pixels.
    g.drawSingleLineText (text, juce::roundToInt (x), juce::roundToInt (area.getCentreY() + capHeightOf (font) * 0.5f));
}

// Finds a font whose capitals have the wanted height, then makes it fit the width, first by
// narrowing it and only then by making it smaller.
juce::Font PanelDrawing::fitCaps (const ArtStyle& style, const juce::String& role, const juce::String& text, float capHeight,
                                  float width, float tracking, float narrowest)
{
    // Cap height per unit of font height, measured at a large size for precision. If it is 0.7,
    // capitals of 14 need a font height of 20.
    const auto unit = capHeightOf (style.getFont (role, 100.0f)) / 100.0f;
    auto font = tracked (style.getFont (role, capHeight / unit), tracking);
    // Narrows in steps of 0.02 and lands exactly on the limit; with narrowest at 0.9 that is at
    // most five steps. The 0.001 margin keeps rounding error from adding another.
    for (auto squeeze = 1.0f; font.getStringWidthFloat (text) > width && squeeze > narrowest + 0.001f;)
    {
        squeeze = juce::jmax (narrowest, squeeze - 0.02f);
        font.setHorizontalScale (squeeze);
    }
    // From here on the capitals fall below the requested height. Shrinking stops at a font height
    // of 8, so a very long text can still be wider than asked.
    while (font.getStringWidthFloat (text) > width && font.getHeight() > 8.0f)
        font.setHeight (font.getHeight() - 0.25f);
    return font;
}

void PanelDrawing::fillPanelGround (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour base)
{
    juce::ColourGradient light (base.brighter (0.10f), area.getX(), area.getY(), base.darker (0.12f), area.getRight(),
                                area.getBottom(), false);
    // The base colour sits just before the middle of the diagonal, between the lighter top left
    // and the darker bottom right.
    light.addColour (0.45, base);
    g.setGradientFill (light);
    g.fillRect (area);
}

void PanelDrawing::drawSection (juce::Graphics& g, const ArtStyle& style, juce::Rectangle<float> bounds,
                                const juce::String& title, float titleBarHeight, float titleSize)
{
    constexpr float radius = 7.0f;
    juce::Path outline;
    outline.addRoundedRectangle (bounds, radius);

    // Has to come before the face, which hides the part of the shadow that lies under the section.
    juce::DropShadow (juce::Colours::black.withAlpha (0.5f), 10, {2, 4}).drawForPath (g, outline);

    const auto face = juce::Colour (0xff2b2a29);
    juce::ColourGradient faceFill (face.brighter (0.06f), bounds.getX(), bounds.getY(), face.darker (0.08f), bounds.getX(),
                                   bounds.getBottom(), false);
    g.setGradientFill (faceFill);
    g.fillPath (outline);

    // Without a title there is no bar either, and the face fills the whole section.
    if (title.isNotEmpty() && titleBarHeight > 0.0f)
    {
        const auto bar = bounds.withHeight (titleBarHeight);
        juce::Path barPath;
        // The flags round the top two corners only: they follow the section's outline, while the
        // bottom edge stays straight against the face.
        barPath.addRoundedRectangle (bar.getX(), bar.getY(), bar.getWidth(), bar.getHeight(), radius, radius, true, true, false,
                                     false);
        juce::ColourGradient barFill (juce::Colour (0xff1f1e1d), bar.getX(), bar.getY(), juce::Colour (0xff1b1a19), bar.getX(),
                                      bar.getBottom(), false);
        g.setGradientFill (barFill);
        g.fillPath (barPath);

        // engraved lower edge of the bar: dark line, light line under it
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        // Kept 1 px in from both sides, clear of the frame line. The light line goes at the bar's
        // bottom, which is already the first row of the face.
        g.fillRect (bar.getX() + 1.0f, bar.getBottom() - 1.0f, bar.getWidth() - 2.0f, 1.0f);
        g.setColour (highlight);
        g.fillRect (bar.getX() + 1.0f, bar.getBottom(), bar.getWidth() - 2.0f, 1.0f);

        // a short accent in the layer colour before the title
        const auto accentHeight = std::round (titleBarHeight * 0.46f);
        g.setColour (ArtStyle::layerA);
        // The accent spans 12 to 15 px from the left and the title starts at 23, so changing one
        // offset means checking the other.
        g.fillRoundedRectangle (bar.getX() + 12.0f, bar.getCentreY() - accentHeight * 0.5f, 3.0f, accentHeight, 1.0f);

        // A bar of 24 gives a size of 21 when the layout sets none.
        const auto size = titleSize > 0.0f ? titleSize : std::round (titleBarHeight * 0.88f);
        g.setColour (ArtStyle::text);
        drawCaps (g, tracked (style.getFont ("title", size), 0.08f), title, bar.withTrimmedLeft (23.0f), juce::Justification::left);
    }

    // bevel: light upper-left edge, dark lower-right edge, then the frame line
    juce::Path upperLeft, lowerRight;
    // One pixel in, so that the bevel runs beside the frame line, which is stroked along the
    // outline at the end.
    const auto inner = bounds.reduced (1.0f);
    // An open path up the left side, round one corner and along the top. It stops a radius short
    // at both ends, which leaves the other two corners free where light meets dark.
    upperLeft.startNewSubPath (inner.getX(), inner.getBottom() - radius);
    upperLeft.lineTo (inner.getX(), inner.getY() + radius);
    upperLeft.quadraticTo (inner.getX(), inner.getY(), inner.getX() + radius, inner.getY());
    upperLeft.lineTo (inner.getRight() - radius, inner.getY());
    g.setColour (juce::Colours::white.withAlpha (0.09f));
    g.strokePath (upperLeft, juce::PathStrokeType (1.0f));

    lowerRight.startNewSubPath (inner.getRight(), inner.getY() + radius);
    lowerRight.lineTo (inner.getRight(), inner.getBottom() - radius);
    lowerRight.quadraticTo (inner.getRight(), inner.getBottom(), inner.getRight() - radius, inner.getBottom());
    lowerRight.lineTo (inner.getX() + radius, inner.getBottom());
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.strokePath (lowerRight, juce::PathStrokeType (1.0f));

    g.setColour (ArtStyle::frame);
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

void PanelDrawing::drawWell (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius, juce::Colour fill)
{
    juce::Path shape;
    shape.addRoundedRectangle (bounds, cornerRadius);

    // the lip around the well catches the light on its lower right edge
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    // Shifted by a pixel and stroked before the fill, which then hides everything but the sliver
    // at the lower right.
    g.strokePath (shape, juce::PathStrokeType (1.0f), juce::AffineTransform::translation (1.0f, 1.0f));

    g.setColour (fill);
    g.fillPath (shape);

    // inner shadow along the top and left edges
    juce::Graphics::ScopedSaveState saved (g);
    // Stays in force to the end of the function: the shadow and the final stroke may only show
    // inside the well.
    g.reduceClipRegion (shape);
    juce::Path rim;
    rim.addRectangle (bounds.expanded (20.0f));
    rim.addRoundedRectangle (bounds.translated (3.0f, 4.0f), cornerRadius);
    // Even-odd filling turns the inner rectangle into a hole, so the shape is a frame around the
    // well whose shadow blurs inwards. The hole is shifted by (3, 4), which brings the frame into
    // the well at the top and left and keeps it outside at the bottom and right. The outer 20 px
    // exceed the blur of 8, so the frame's outer edge does not show.
    rim.setUsingNonZeroWinding (false);
    juce::DropShadow (juce::Colours::black.withAlpha (0.85f), 8, {0, 0}).drawForPath (g, rim);
    g.setColour (edgeShadow);
    // The clip cuts off the outer half, so 0.75 px of the line remains.
    g.strokePath (shape, juce::PathStrokeType (1.5f));
}

// The turn is in radians and rotates only the cross; the shading of the head stays with the light.
void PanelDrawing::drawScrew (juce::Graphics& g, juce::Point<float> centre, float diameter, float turn)
{
    const auto head = juce::Rectangle<float> (diameter, diameter).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // Larger than the head and shifted, so it shows as a dark seat, widest at the lower right.
    g.fillEllipse (head.expanded (1.5f).translated (0.5f, 1.0f));
    juce::ColourGradient metal (juce::Colour (0xff8a8c8e), head.getX(), head.getY(), juce::Colour (0xff2c2d2e), head.getRight(),
                                head.getBottom(), false);
    g.setGradientFill (metal);
    g.fillEllipse (head);

    // the cross, cut into the head: dark groove with a lit lower edge
    const auto arm = diameter * 0.34f;
    for (const auto angle : {turn, turn + juce::MathConstants<float>::halfPi})
    {
        const auto along = juce::Point<float> (std::cos (angle), std::sin (angle)) * arm;
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        // A fixed shift, not turned with the arm, so the lit edge is the lower one at any turn.
        // The dark line drawn after it covers the rest.
        const juce::Point<float> lit (0.4f, 0.8f);
        g.drawLine (juce::Line<float> (centre - along + lit, centre + along + lit), diameter * 0.14f);
        g.setColour (juce::Colour (0xff151515));
        g.drawLine (juce::Line<float> (centre - along, centre + along), diameter * 0.14f);
    }
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (head, 0.8f);
}

void PanelDrawing::drawLegend (juce::Graphics& g, const juce::Font& font, const juce::String& text, float centreX, float top,
                               juce::Colour colour)
{
    // drawText cuts whatever does not fit its box, so 4 px of slack keep rounding from costing the
    // last letter.
    const auto width = font.getStringWidthFloat (text) + 4.0f;
    g.setFont (font);
    g.setColour (colour);
    g.drawText (text, juce::Rectangle<float> (centreX - width * 0.5f, top, width, font.getHeight()), juce::Justification::centred,
                false);
}

void PanelDrawing::drawCaptionedRule (juce::Graphics& g, const juce::Font& font, const juce::String& caption, float x1, float x2,
                                      float y, juce::Colour colour)
{
    const auto centre = (x1 + x2) * 0.5f;
    // Half the caption plus 10 px of air on each side. A caption 60 wide on a rule from 100 to 300
    // gives a gap of 40, so the pieces run from 100 to 160 and from 240 to 300.
    const auto gap = caption.isEmpty() ? 0.0f : font.getStringWidthFloat (caption) * 0.5f + 10.0f;

    auto engrave = [&g] (float from, float to, float atY)
    {
        // A rule shorter than its caption leaves no line on either side, and the caption is still
        // drawn.
        if (to <= from)
            return;
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillRect (from, atY, to - from, 1.0f);
        g.setColour (highlight);
        g.fillRect (from, atY + 1.0f, to - from, 1.0f);
    };
    engrave (x1, centre - gap, y);
    engrave (centre + gap, x2, y);

    if (caption.isNotEmpty())
        drawLegend (g, font, caption, centre, y - font.getHeight() * 0.5f, colour);
}

void PanelDrawing::drawProductMark (juce::Graphics& g, const ArtStyle& style, juce::Rectangle<float> area, juce::Colour colour,
                                    juce::Justification justification)
{
    // The size here does not decide the final one, as the outlines are rescaled below, and the
    // tracking scales with them.
    const auto font = tracked (style.getFont ("brand", area.getHeight() * 1.32f), 0.22f);
    const juce::String name ("OSMIRA");

    // The letters as paths, scaled so their cap height fills the area.
    auto glyphs = arrangeLine (font, name);
    juce::Path letters;
    glyphs.createPath (letters);
    auto shape = letters.getBounds();
    // Only the height is fitted. The width follows from the letters and can exceed the area, so
    // callers must provide one that is wide enough.
    const auto scale = area.getHeight() / shape.getHeight();
    letters.applyTransform (juce::AffineTransform::translation (-shape.getX(), -shape.getY()).scaled (scale));
    // Measured again because the placing below needs the scaled size. The letters now start at (0,
    // 0), so the placed position is also the distance to move them.
    shape = letters.getBounds();

    auto placed = justification.appliedToRectangle (shape, area);
    letters.applyTransform (juce::AffineTransform::translation (placed.getX(), placed.getY()));

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillPath (letters, juce::AffineTransform::translation (1.0f, 2.0f));
    juce::ColourGradient face (colour, 0.0f, placed.getY(), colour.darker (0.25f), 0.0f, placed.getBottom(), false);
    g.setGradientFill (face);
    g.fillPath (letters);
}

void PanelDrawing::drawMakerMark (juce::Graphics& g, const ArtStyle& style, juce::Rectangle<float> area, juce::Colour colour,
                                  juce::Justification justification)
{
    const auto font = tracked (style.getFont ("maker", area.getHeight()), 0.02f);
    auto glyphs = arrangeLine (font, "halvane");
    juce::Path letters;
    glyphs.createPath (letters);
    auto shape = letters.getBounds();

    // the accent dot sits on the baseline after the last letter
    const auto dotSize = shape.getHeight() * 0.26f;
    // Room for the dot, so that letters and dot are fitted and aligned as one: a gap of 0.45 dots
    // plus the dot itself is 1.45 of the 1.5 reserved.
    const auto withDot = shape.withWidth (shape.getWidth() + dotSize * 1.5f);
    // The smaller ratio wins, so unlike the product mark this one also stays within the area's
    // width.
    const auto scale = juce::jmin (area.getHeight() / withDot.getHeight(), area.getWidth() / withDot.getWidth());
    const auto toArea = juce::AffineTransform::translation (-shape.getX(), -shape.getY()).scaled (scale);
    letters.applyTransform (toArea);
    auto fitted = withDot.transformedBy (toArea);
    const auto placed = justification.appliedToRectangle (fitted, area);
    const auto move = juce::AffineTransform::translation (placed.getX() - fitted.getX(), placed.getY() - fitted.getY());
    letters.applyTransform (move);

    g.setColour (colour);
    g.fillPath (letters);

    const auto dotDiameter = dotSize * scale;
    // Read after the final move, since the dot is placed from the last letter's right edge in the
    // area's coordinates.
    const auto lettersBounds = letters.getBounds();
    g.setColour (ArtStyle::layerA);
    g.fillEllipse (lettersBounds.getRight() + dotDiameter * 0.45f, placed.getBottom() - dotDiameter, dotDiameter, dotDiameter);
}
} // namespace osmira::artgen
