/*
 * Paints one frame of a button from back to front: the cap with its shadow and bevel, the LED
 * windows, the icon, the label and, last, a lit bar along the lower edge. paintFrame reduces the
 * frame's step and variant to two flags, on and pushed, which steer the colours and positions that
 * follow. The layout is carved out of the cap's rectangle, so the LED row must take its strip off
 * the content before the text area is derived from what remains. The helpers share no state but
 * the graphics context, whose colour or gradient they leave changed.
 */
#include "ButtonPainter.h"

#include "PanelDrawing.h"

namespace osmira::artgen
{
namespace
{
// The top and bottom colours end the face's vertical gradient and edge outlines the cap. The label
// colour tints captions and icons, except on a lit toggle without LEDs, which takes the accent
// instead.
struct CapColours
{
    juce::Colour top, bottom, edge, label;
};

CapColours getCapColours (const juce::String& finish, bool pushed)
{
    CapColours colours;
    // A finish other than "white" or "glass", a misspelt one included, falls through to the black
    // set.
    if (finish == "white")
        colours = {juce::Colour (0xffe9e5de), juce::Colour (0xffbdb7ae), juce::Colour (0xff5f5b56), juce::Colour (0xff2a2928)};
    else if (finish == "glass")
        colours = {juce::Colour (0xff202021), juce::Colour (0xff121213), juce::Colour (0xff050505), ArtStyle::text};
    else
        colours = {juce::Colour (0xff4a4a4b), juce::Colour (0xff272728), juce::Colour (0xff0a0a0a), ArtStyle::text};
    // The top darkens more than the bottom, so a pushed face looks turned away from the light
    // above.
    if (pushed)
    {
        colours.top = colours.top.darker (0.25f);
        colours.bottom = colours.bottom.darker (0.15f);
    }
    return colours;
}

// Paints beyond `cap`, so the caller must leave room: a raised cap's shadow reaches 1.6 + 0.5 =
// 2.1 px below it and 0.96 + 0.5 = 1.46 px to its right. The smallest margin in paintFrame gives
// 2.5 px below and 1.5 px at the side.
void drawCap (juce::Graphics& g, juce::Rectangle<float> cap, const CapColours& colours, bool pushed, float radius)
{
    // drop shadow down and right, shorter while pushed in
    const auto lift = pushed ? 0.6f : 1.6f;
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (cap.translated (lift * 0.6f, lift).expanded (0.5f), radius + 0.5f);

    g.setGradientFill (juce::ColourGradient::vertical (colours.top, cap.getY(), colours.bottom, cap.getBottom()));
    g.fillRoundedRectangle (cap, radius);

    // bevel: a light upper-left rim and a dark lower-right rim
    auto rim = cap.reduced (0.5f);
    // One diagonal gradient along a single stroke gives both the light and the dark side of the
    // bevel.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (pushed ? 0.10f : 0.28f), rim.getX(), rim.getY(),
                                             juce::Colours::black.withAlpha (0.35f), rim.getRight(), rim.getBottom(), false));
    g.drawRoundedRectangle (rim, radius, 1.0f);
    // This outline is centred half a pixel outside the cap and the rim half a pixel inside, so the
    // two 1 px strokes meet at the cap's border without covering each other.
    g.setColour (colours.edge.withAlpha (0.9f));
    g.drawRoundedRectangle (cap.expanded (0.5f), radius + 0.5f, 1.0f);
}

/** An icon filling `area`'s height, as far as its shape allows: icons are read at half size. */
void drawIcon (juce::Graphics& g, const juce::String& icon, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    const auto c = area.getCentre();
    // Collects the solid shapes for the fill at the end; line shapes are stroked at once in their
    // own branches. An unknown icon name leaves it empty and draws nothing.
    juce::Path path;
    // Call this at most once per path, as the transform moves everything already in it.
    auto triangle = [&] (float angle)
    {
        path.addTriangle (0.0f, -s * 0.42f, s * 0.46f, s * 0.36f, -s * 0.46f, s * 0.36f);
        // The triangle spans -0.42 s to 0.36 s, so its middle lies 0.03 s towards the tip; the
        // shift centres it vertically when it points up or down. Testing for more than 3 picks out
        // pi without an exact float comparison.
        path.applyTransform (juce::AffineTransform::rotation (angle).translated (c.x, c.y + (angle == 0.0f ? 0.03f * s : angle > 3.0f ? -0.03f * s : 0.0f)));
    };
    g.setColour (colour);
    if (icon == "arrow-up")
        triangle (0.0f);
    else if (icon == "arrow-right")
        triangle (juce::MathConstants<float>::halfPi);
    else if (icon == "arrow-down")
        triangle (juce::MathConstants<float>::pi);
    else if (icon == "arrow-left")
        triangle (-juce::MathConstants<float>::halfPi);
    else if (icon == "menu")
    {
        // Three bars 0.16 s thick at a pitch of 0.36 s: with s = 20 they are 3.2 px thick with
        // gaps of 4 px.
        for (int i = -1; i <= 1; ++i)
            path.addRoundedRectangle (c.x - s * 0.42f, c.y + static_cast<float> (i) * s * 0.36f - s * 0.08f, s * 0.84f, s * 0.16f,
                                      s * 0.06f);
    }
    else if (icon == "lock")
    {
        const juce::Rectangle<float> body (c.x - s * 0.36f, c.y - s * 0.04f, s * 0.72f, s * 0.52f);
        path.addRoundedRectangle (body, s * 0.07f);
        juce::Path shackle;
        const auto stroke = s * 0.12f;
        const auto radius = s * 0.22f;
        // Angles run clockwise from twelve o'clock, so this is the upper half, left to right.
        // Taking half the stroke off the vertical radius puts the outer edge at 0.22 s + 0.26 s =
        // 0.48 s above the centre, matching the body's bottom 0.48 s below it.
        shackle.addCentredArc (c.x, c.y - s * 0.22f, radius, s * 0.26f - stroke * 0.5f, 0.0f, -juce::MathConstants<float>::halfPi,
                               juce::MathConstants<float>::halfPi, true);
        // The arc ends on the right, so that leg simply continues it, while the left leg needs a
        // sub-path of its own. Both run 0.04 s into the body to leave no gap.
        shackle.lineTo (c.x + radius, c.y);
        shackle.startNewSubPath (c.x - radius, c.y - s * 0.22f);
        shackle.lineTo (c.x - radius, c.y);
        g.strokePath (shackle, juce::PathStrokeType (stroke));
    }
    else if (icon == "link" || icon == "loop")
    {
        juce::Path rings;
        const auto stroke = s * 0.1f;
        if (icon == "link")
        {
            rings.addRoundedRectangle (c.x - s * 0.46f, c.y - s * 0.22f - 0.1f * s, s * 0.56f, s * 0.44f, s * 0.2f);
            rings.addRoundedRectangle (c.x - s * 0.1f, c.y - s * 0.22f + 0.1f * s, s * 0.56f, s * 0.44f, s * 0.2f);
        }
        else
        {
            // Starting at 0.6 radians leaves a gap just after the top. The arc ends at twelve
            // o'clock, where the current position then places the arrowhead.
            rings.addCentredArc (c.x, c.y, s * 0.38f, s * 0.38f, 0.0f, 0.6f, juce::MathConstants<float>::twoPi, true);
            const auto tip = rings.getCurrentPosition();
            path.addTriangle (tip.x - s * 0.16f, tip.y - s * 0.12f, tip.x + s * 0.16f, tip.y - s * 0.05f, tip.x - s * 0.03f,
                              tip.y + s * 0.18f);
        }
        g.strokePath (rings, juce::PathStrokeType (stroke));
    }
    else if (icon == "retrigger")
    {
        // a bar where the cycle starts again, and the wave leaving it
        path.addRoundedRectangle (c.x - s * 0.42f, c.y - s * 0.44f, s * 0.11f, s * 0.88f, s * 0.04f);
        juce::Path ramp;
        ramp.startNewSubPath (c.x - s * 0.2f, c.y + s * 0.38f);
        ramp.lineTo (c.x + s * 0.42f, c.y - s * 0.38f);
        ramp.lineTo (c.x + s * 0.42f, c.y + s * 0.38f);
        g.strokePath (ramp, juce::PathStrokeType (s * 0.1f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    }
    else if (icon == "metronome")
    {
        // tempo sync: the metronome that the footer shows beside the tempo
        juce::Path body;
        body.startNewSubPath (c.x - s * 0.34f, c.y + s * 0.44f);
        body.lineTo (c.x + s * 0.34f, c.y + s * 0.44f);
        body.lineTo (c.x + s * 0.13f, c.y - s * 0.44f);
        body.lineTo (c.x - s * 0.13f, c.y - s * 0.44f);
        body.closeSubPath();
        // The pendulum is a separate open sub-path, so closing the body does not affect it.
        body.startNewSubPath (c.x - s * 0.04f, c.y + s * 0.26f);
        body.lineTo (c.x + s * 0.34f, c.y - s * 0.36f);
        g.strokePath (body, juce::PathStrokeType (s * 0.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else if (icon == "copy-a-to-b" || icon == "copy-b-to-a")
    {
        // drawn by the label; the arrow between the letters
        path.addArrow (juce::Line<float> (c.x - s * 0.22f, c.y, c.x + s * 0.26f, c.y), s * 0.1f, s * 0.3f, s * 0.22f);
    }
    g.fillPath (path);
}
} // namespace

void ButtonPainter::drawLedWindow (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent, bool lit)
{
    const auto radius = area.getHeight() * 0.5f;
    if (lit)
    {
        // the glow stays inside the frame: the caller keeps a margin around the window
        for (int i = 3; i >= 1; --i)
        {
            // The three layers overlap, so the glow builds up inwards: about 10% at the outer 3.9
            // px, 19% from 2.6 px and 27% from 1.3 px.
            g.setColour (accent.withAlpha (0.10f));
            g.fillRoundedRectangle (area.expanded (static_cast<float> (i) * 1.3f), radius + static_cast<float> (i) * 1.3f);
        }
        // A radial gradient, from a centre that is 35% accent and the rest white to the full
        // accent at the corner.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.interpolatedWith (accent, 0.35f), area.getCentreX(),
                                                 area.getCentreY(), accent, area.getRight(), area.getBottom(), true));
        g.fillRoundedRectangle (area, radius);
    }
    else
    {
        g.setGradientFill (
            juce::ColourGradient::vertical (accent.darker (3.2f), area.getY(), accent.darker (1.9f), area.getBottom()));
        g.fillRoundedRectangle (area, radius);
    }
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.35f : 0.12f));
    g.fillRoundedRectangle (
        area.withHeight (area.getHeight() * 0.38f).reduced (area.getHeight() * 0.3f, 0.0f).translated (0, 0.6f), radius * 0.4f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (area.expanded (0.5f), radius + 0.5f, 0.8f);
}

void ButtonPainter::paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo& frame,
                                const PaintContext& context) const
{
    const auto& options = entry.options;
    const auto mode = options.getProperty ("mode", "toggle").toString();
    const auto finish = options.getProperty ("finish", "black").toString();
    const auto accent = ArtStyle::getColour (options.getProperty ("accent", "layerA").toString());
    const auto label = options.getProperty ("label", "").toString();
    const auto icon = options.getProperty ("icon", "").toString();
    const auto leds = static_cast<int> (options.getProperty ("leds", 0));

    const auto on = mode == "toggle" && frame.step == 1;
    // A toggle with LEDs stays raised when on and shows its state by the lamps alone; without LEDs
    // the cap itself goes in. Variant 1 pushes the cap in any mode.
    const auto pushed = (mode == "momentary" && frame.step == 1) || frame.variant == 1 || (on && leds == 0);

    // small buttons keep a thinner margin for their shadow: their icons need the room
    const auto margin = juce::jmin (entry.frameWidth, entry.frameHeight) < 24 ? 1.5f : 2.5f;
    // The extra pixel trimmed below makes room for the pushed cap's shift. A 40 x 24 frame has a
    // margin of 2.5, so its cap runs from y = 2.5 to 20.5, or to 21.5 when pushed.
    auto cap = juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (entry.frameWidth), static_cast<float> (entry.frameHeight))
                   .reduced (margin)
                   .withTrimmedBottom (1.0f);
    if (pushed)
        cap = cap.translated (0.0f, 1.0f);
    const auto radius = juce::jmin (4.0f, cap.getHeight() * 0.2f);
    const auto colours = getCapColours (finish, pushed);
    drawCap (g, cap, colours, pushed, radius);

    auto content = cap.reduced (juce::jmin (5.0f, cap.getWidth() * 0.08f), juce::jmin (3.0f, cap.getHeight() * 0.1f));

    // LED windows in a row along the top of the cap
    if (leds > 0)
    {
        // A stepper's pattern array needs an entry for each step, as the step indexes it directly.
        // Without an array a stepper's LEDs stay dark, since `on` is true only for toggles.
        const juce::String pattern = mode == "stepper" && options["pattern"].isArray() ? options["pattern"][frame.step].toString()
                                                                                       : juce::String (on ? "1111" : "0000");
        // without a caption the LEDs sit in the middle of the cap, a little larger
        const auto alone = label.isEmpty() && icon.isEmpty();
        const auto gap = alone ? 8.0f : 6.0f;
        // Windows shrink when the row would overflow: three captioned LEDs in 40 px get (40 - 12)
        // / 3 = 9.33 px each instead of 12.
        const auto windowWidth = juce::jmin (alone ? 16.0f : 12.0f, (content.getWidth() - gap * static_cast<float> (leds - 1)) /
                                                                        static_cast<float> (leds));
        const auto rowWidth = windowWidth * static_cast<float> (leds) + gap * static_cast<float> (leds - 1);
        // Only the captioned case removes its strip from the content, which moves the text below
        // the lamps.
        auto row = alone ? content.withSizeKeepingCentre (rowWidth, 5.0f)
                         : content.removeFromTop (5.0f).withSizeKeepingCentre (rowWidth, 4.0f).translated (0.0f, 1.5f);
        const auto* accents = options["accents"].getArray();
        for (int i = 0; i < leds; ++i)
        {
            // LEDs beyond the end of the accents list, or all of them without a list, use the
            // common accent.
            const auto colour =
                accents != nullptr && i < accents->size() ? ArtStyle::getColour ((*accents)[i].toString()) : accent;
            drawLedWindow (g, row.removeFromLeft (windowWidth), colour, pattern[i] == '1');
            row.removeFromLeft (gap);
        }
        // The shifted row ends 6 px below the content's old top; with the 5 px strip already gone,
        // this pixel starts the text exactly there.
        content.removeFromTop (1.0f);
    }

    const auto textColour = on && leds == 0 ? accent.brighter (0.25f) : colours.label.withAlpha (pushed && !on ? 0.8f : 0.95f);
    // capitals as tall as the panel's legends where the cap has the room: they are read at half size
    const auto wantedCaps = static_cast<float> (options.getProperty ("capHeight", 15.0));
    // Takes its height from the content but nearly the cap's full width. The order matters: withX
    // moves the rectangle at its old width, then withRight sets the width by moving the right edge
    // alone.
    auto textArea = content.withX (cap.getX() + 3.0f).withRight (cap.getRight() - 3.0f).expanded (0.0f, 1.0f);
    // a label that shares its cap with lamps the panel places on it ends where they begin
    if (options.hasProperty ("labelEnd"))
        textArea.setRight (juce::jmin (textArea.getRight(), static_cast<float> (options["labelEnd"])));
    if (icon.isNotEmpty())
    {
        // small caps give their icon all their room
        auto iconArea = cap.getHeight() < 24.0f ? cap : cap.reduced (juce::jmin (2.0f, cap.getHeight() * 0.08f));
        if (icon.startsWith ("copy-"))
        {
            const auto third = textArea.getWidth() / 3.0f;
            // Both letters share the font fitted to "B", so they match in size. A text area 60 px
            // wide splits into 20 px each for letter, arrow and letter.
            const auto font = PanelDrawing::fitCaps (context.style, "title", "B", juce::jmin (wantedCaps, textArea.getHeight()), third, 0.0f);
            g.setColour (textColour);
            const auto letters = icon == "copy-a-to-b" ? juce::StringArray{"A", "B"} : juce::StringArray{"B", "A"};
            PanelDrawing::drawCaps (g, font, letters[0], textArea.withWidth (third), juce::Justification::centred);
            PanelDrawing::drawCaps (g, font, letters[1], textArea.withTrimmedLeft (2.0f * third), juce::Justification::centred);
            iconArea = textArea.withSizeKeepingCentre (third, third);
        }
        drawIcon (g, icon, iconArea, textColour);
    }
    if (label.isNotEmpty())
    {
        const auto font = PanelDrawing::fitCaps (context.style, "legend", label, juce::jmin (wantedCaps, textArea.getHeight()),
                                                 textArea.getWidth(), 0.04f);
        g.setColour (textColour);
        const auto left = options.getProperty ("labelAlign", "centre").toString() == "left";
        PanelDrawing::drawCaps (g, font, label, textArea, left ? juce::Justification::left : juce::Justification::centred);
    }

    // a lit toggle without LEDs glows along its lower edge in the accent colour
    if (on && leds == 0 && cap.getHeight() >= 24.0f)
    {
        // Insetting by the radius plus 3 px keeps the bar clear of the rounded corners, and the
        // upward shift keeps even its halo, 1 px taller on each side, within the cap.
        const auto bar = cap.reduced (radius + 3.0f, 0.0f).removeFromBottom (3.0f).translated (0.0f, -1.5f);
        g.setColour (accent.withAlpha (0.85f));
        g.fillRoundedRectangle (bar.withSizeKeepingCentre (bar.getWidth(), 1.6f), 0.8f);
        g.setColour (accent.withAlpha (0.18f));
        g.fillRoundedRectangle (bar.expanded (1.5f, 1.0f), 2.0f);
    }
}
} // namespace osmira::artgen
