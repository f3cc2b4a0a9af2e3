/*
 * Draws a rotary knob for one frame of a strip, back to front: scale, drop shadow, ribbed skirt,
 * cap, rim highlight and pointer. The frame's proportion becomes one angle, clockwise from 12
 * o'clock, which places the value arc, the ribs and the pointer, while shadows and highlights stay
 * put so that the light does not turn with the knob. Lengths are fractions of the frame's shorter
 * side, so a strip of another size keeps its look. The finish name picks the colours and decides
 * whether the cap is a plain gradient or an image computed per pixel.
 */
#include "KnobPainter.h"

#include "ArtStyle.h"

namespace osmira::artgen
{
namespace
{
// getFinish fills this by position, so its brace lists must follow the order of the fields; two
// swapped colours would still compile.
struct Finish
{
    juce::Colour skirtLight, skirtDark, capLight, capDark, pointer, rib;
    // Selects the spun metal cap and, with it, a stronger rim highlight.
    bool brushed = false;
};

Finish getFinish (const juce::String& name)
{
    if (name == "silver")
        return {juce::Colour (0xff8e9296),
                juce::Colour (0xff3c3e41),
                juce::Colour (0xffe4e6e8),
                juce::Colour (0xff8c9095),
                juce::Colour (0xff161616),
                juce::Colour (0xff2a2b2d),
                true};
    if (name == "white")
        return {juce::Colour (0xffd9d4cc),
                juce::Colour (0xff8d8881),
                juce::Colour (0xfffbf8f3),
                juce::Colour (0xffcfc9c0),
                juce::Colour (0xff1f1e1d),
                juce::Colour (0xff77726b),
                false};
    // Reached by "black" and by any name not matched above, so a misspelt finish gives the black
    // knob rather than an error.
    return {juce::Colour (0xff3b3b3c),
            juce::Colour (0xff0c0c0c),
            juce::Colour (0xff3e3e40),
            juce::Colour (0xff101011),
            ArtStyle::text,
            juce::Colour (0xff050505),
            false};
}

// Angles are radians clockwise from 12 o'clock, as in addCentredArc, so ticks, arcs and pointer
// agree without conversion.
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}

/** Spun metal: a conical sheen, brightest where the surface faces the light at the top left and
    at the opposite side, with fine concentric rings, computed per pixel (the renderer has no
    conic gradient) and drawn through the current clip. */
void fillSpunMetal (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour light, juce::Colour dark)
{
    const auto bounds = area.getSmallestIntegerContainer();
    // The image is not cleared, so the loops below have to write every pixel. The software type
    // keeps it in memory that BitmapData can write directly.
    juce::Image metal (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), false, juce::SoftwareImageType());
    // Relative to the image's corner, so the rings stay concentric with the cap even when the area
    // starts at a fraction of a pixel.
    const auto centre = area.getCentre() - bounds.getPosition().toFloat();
    {
        // The inner scope ends the pixel access before the image is drawn.
        juce::Image::BitmapData pixels (metal, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < bounds.getHeight(); ++y)
        {
            for (int x = 0; x < bounds.getWidth(); ++x)
            {
                const auto dx = static_cast<float> (x) + 0.5f - centre.x;
                const auto dy = static_cast<float> (y) + 0.5f - centre.y;
                const auto angle = std::atan2 (dy, dx);
                const auto facing = std::pow (std::abs (std::cos (angle + juce::MathConstants<float>::pi * 0.25f)), 2.5f);
                // rings: a fixed pseudo-random brightness per 0.7 px of radius
                const auto ring = static_cast<unsigned> (std::sqrt (dx * dx + dy * dy) / 0.7f);
                // Unsigned overflow wraps by definition. The product's top byte is 0 to 255, so
                // grain lies between -0.5 and 0.5 and moves the shade by at most 0.05; ring 1
                // gives 158, a grain of about 0.12. A ring has the same value in every frame, so
                // the rings do not flicker as the knob turns.
                const auto grain = static_cast<float> ((ring * 2654435761u) >> 24) / 255.0f - 0.5f;
                const auto shade = juce::jlimit (0.0f, 1.0f, facing + grain * 0.10f);
                pixels.setPixelColour (x, y, dark.interpolatedWith (light, shade));
            }
        }
    }
    g.drawImageAt (metal, bounds.getX(), bounds.getY());
}
} // namespace

void KnobPainter::paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo& frame, const PaintContext&) const
{
    const auto& options = entry.options;
    const auto size = static_cast<float> (juce::jmin (entry.frameWidth, entry.frameHeight));
    const juce::Point<float> centre (static_cast<float> (entry.frameWidth) * 0.5f, static_cast<float> (entry.frameHeight) * 0.5f);
    const auto sweep = juce::degreesToRadians (static_cast<float> (options.getProperty ("sweep", 150)));
    // With a sweep of 150 degrees, proportion 0 gives -150, 0.5 gives 0 (12 o'clock) and 1 gives
    // 150.
    const auto angle = -sweep + 2.0f * sweep * frame.getProportion();
    const auto finish = getFinish (options.getProperty ("finish", "black").toString());
    // Besides the values in the header, "ticks" draws the ticks without a ring. Any other text
    // except "none" draws both, and only "centre" moves the ring's start.
    const auto scale = options.getProperty ("scale", "none").toString();

    // In a 100 px frame with the default diameter the skirt's radius is 30 and the cap's 24. The
    // scale adds up to 0.145 of the size outside the skirt (ring at 37, ticks from 40 to 44.5), so
    // a square frame holds it up to a diameter of about 0.7.
    const auto skirtRadius = size * 0.5f * static_cast<float> (options.getProperty ("diameter", 0.6));
    const auto capRadius = skirtRadius * 0.80f;

    // scale: fine ticks and a faint value ring outside the skirt
    if (scale != "none")
    {
        const auto ringRadius = skirtRadius + size * 0.07f;
        const auto hasRing = scale != "ticks";
        juce::Path track;
        track.addCentredArc (centre.x, centre.y, ringRadius, ringRadius, 0.0f, -sweep, sweep, true);
        g.setColour (juce::Colours::black.withAlpha (hasRing ? 0.55f : 0.0f));
        g.strokePath (track, juce::PathStrokeType (size * 0.03f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        const auto from = scale == "centre" ? 0.0f : -sweep;
        // At the start position there is no value to show, so the arc is left out instead of being
        // stroked with no length.
        if (hasRing && std::abs (angle - from) > 0.001f)
        {
            juce::Path value;
            // Sorting the ends lets one call serve both sides of the start: on a "centre" scale
            // with the knob at -60 degrees, the arc runs from -60 to 0.
            value.addCentredArc (centre.x, centre.y, ringRadius, ringRadius, 0.0f, juce::jmin (from, angle),
                                 juce::jmax (from, angle), true);
            g.setColour (ArtStyle::text.withAlpha (0.55f));
            g.strokePath (value,
                          juce::PathStrokeType (size * 0.022f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        constexpr int ticks = 11;
        const auto inner = ringRadius + size * 0.03f;
        for (int i = 0; i < ticks; ++i)
        {
            // Dividing by ticks - 1 puts a tick on both ends of the sweep; 150 degrees gives a
            // tick every 30.
            const auto tickAngle = -sweep + 2.0f * sweep * static_cast<float> (i) / (ticks - 1);
            // The count has to stay odd for ticks / 2 to be the tick at 12 o'clock, here number 5.
            const auto major = i == 0 || i == ticks - 1 || (scale == "centre" && i == ticks / 2);
            const auto outer = inner + size * (major ? 0.045f : 0.028f);
            g.setColour (major ? ArtStyle::text.withAlpha (0.9f) : ArtStyle::secondaryText.withAlpha (0.75f));
            g.drawLine (juce::Line<float> (onCircle (centre, inner, tickAngle), onCircle (centre, outer, tickAngle)),
                        size * 0.014f);
        }
    }

    // shadow down and to the right of the light
    juce::Path body;
    body.addEllipse (juce::Rectangle<float> (skirtRadius * 2.0f, skirtRadius * 2.0f).withCentre (centre));
    // Drawn before the skirt, which then covers all but the part that sticks out. Radius and
    // offsets are cut to whole pixels: a 100 px frame gives 7 and (2, 4).
    juce::DropShadow (juce::Colours::black.withAlpha (0.75f), static_cast<int> (size * 0.07f),
                      {static_cast<int> (size * 0.02f), static_cast<int> (size * 0.04f)})
        .drawForPath (g, body);

    // skirt: knurled edge whose ribs turn with the knob
    juce::ColourGradient skirt (finish.skirtLight, centre.x - skirtRadius, centre.y - skirtRadius, finish.skirtDark,
                                centre.x + skirtRadius * 0.7f, centre.y + skirtRadius, false);
    g.setGradientFill (skirt);
    g.fillPath (body);
    {
        constexpr int ribs = 48;
        // The clip trims the rib ends, which are flat and would poke out of the round edge. It
        // must end with this block, or the outline below would lose its outer half.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (body);
        for (int i = 0; i < ribs; ++i)
        {
            // Counting from the knob's angle turns the ribs with it. They stand 7.5 degrees apart,
            // so two frames that differ by a multiple of that show the same ribs.
            const auto ribAngle = angle + juce::MathConstants<float>::twoPi * static_cast<float> (i) / ribs;
            // Uses the rib's absolute direction, so the bright side stays at the top left: a rib
            // at -45 degrees gets 1 (alpha 0.15), one at 135 gets 0 (alpha 0.05).
            const auto lit = 0.5f + 0.5f * std::cos (ribAngle + juce::MathConstants<float>::pi * 0.25f);
            g.setColour (finish.rib.withAlpha (0.55f));
            g.drawLine (juce::Line<float> (onCircle (centre, capRadius, ribAngle), onCircle (centre, skirtRadius, ribAngle)),
                        size * 0.012f);
            g.setColour (juce::Colours::white.withAlpha (0.05f + 0.10f * lit));
            // Half a rib spacing further on, so the light line falls midway between two dark ones.
            const auto next = ribAngle + juce::MathConstants<float>::pi / ribs;
            g.drawLine (juce::Line<float> (onCircle (centre, capRadius, next), onCircle (centre, skirtRadius, next)),
                        size * 0.008f);
        }
    }
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawEllipse (juce::Rectangle<float> (skirtRadius * 2.0f, skirtRadius * 2.0f).withCentre (centre), size * 0.008f);

    // cap
    const auto capBounds = juce::Rectangle<float> (capRadius * 2.0f, capRadius * 2.0f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // Expansion and line width leave this dark ring just outside the cap, so the cap's fill does
    // not cover it.
    g.drawEllipse (capBounds.expanded (size * 0.008f), size * 0.012f);
    if (finish.brushed)
    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path cap;
        cap.addEllipse (capBounds);
        // fillSpunMetal paints a whole square of opaque pixels; this clip makes it round.
        g.reduceClipRegion (cap);
        fillSpunMetal (g, capBounds, finish.capLight, finish.capDark);
    }
    else
    {
        juce::ColourGradient cap (finish.capLight, centre.x - capRadius * 0.6f, centre.y - capRadius * 0.7f, finish.capDark,
                                  centre.x + capRadius * 0.5f, centre.y + capRadius * 0.9f, true);
        g.setGradientFill (cap);
        g.fillEllipse (capBounds);
    }
    // highlight on the cap's upper-left rim
    juce::Path rim;
    // From -135 to 9 degrees. The radius is reduced by more than half the line width, so the
    // stroke stays on the cap.
    rim.addCentredArc (centre.x, centre.y, capRadius - size * 0.006f, capRadius - size * 0.006f, 0.0f,
                       -juce::MathConstants<float>::pi * 0.75f, juce::MathConstants<float>::pi * 0.05f, true);
    g.setColour (juce::Colours::white.withAlpha (finish.brushed ? 0.5f : 0.22f));
    g.strokePath (rim, juce::PathStrokeType (size * 0.01f));

    // pointer line from near the centre to the cap's edge
    const auto pointerStart = onCircle (centre, capRadius * 0.30f, angle);
    // Stops short of the edge because the rounded end adds half the line width: with a cap radius
    // of 24 in a 100 px frame the line ends at 22.3 and its tip at 23.7.
    const auto pointerEnd = onCircle (centre, capRadius * 0.93f, angle);
    juce::Path pointer;
    pointer.startNewSubPath (pointerStart);
    pointer.lineTo (pointerEnd);
    const juce::PathStrokeType pointerStroke (size * 0.028f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // The shadow's shift is fixed in the frame, not turned with the pointer, and it goes first so
    // that the pointer lies over it.
    g.strokePath (pointer, pointerStroke, juce::AffineTransform::translation (size * 0.006f, size * 0.01f));
    g.setColour (finish.pointer);
    g.strokePath (pointer, pointerStroke);
}
} // namespace osmira::artgen
