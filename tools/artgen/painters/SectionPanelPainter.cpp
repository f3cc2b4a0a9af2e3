/*
 * Paints panel backgrounds and small marks, sized from the entry's frame width and height. Both
 * painters leave the frame argument unused, so the frames of one entry come out alike. The panel
 * painter lays down smoked glass or a raised section first, then rules, legends and insets in that
 * order, so later items cover earlier ones where they overlap. The mark painter picks one drawing
 * by the shape option and draws nothing for a name it does not know.
 */
#include "SectionPanelPainter.h"

#include "PanelDrawing.h"

namespace osmira::artgen
{
void SectionPanelPainter::paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo&,
                                      const PaintContext& context) const
{
    const auto& options = entry.options;
    const auto bounds = juce::Rectangle<float> (static_cast<float> (entry.frameWidth), static_cast<float> (entry.frameHeight));

    // A style other than "glass", including a missing one, gets the raised section. The rules,
    // legends and insets further down apply to both styles.
    if (options.getProperty ("style", "section").toString() == "glass")
    {
        // smoked glass: near black, a faint reflection band across the upper left, a fine rim
        g.setColour (ArtStyle::display.withAlpha (0.92f));
        g.fillRoundedRectangle (bounds.reduced (0.5f), 6.0f);
        juce::Path sheen;
        sheen.startNewSubPath (0.0f, 0.0f);
        sheen.lineTo (bounds.getWidth() * 0.42f, 0.0f);
        sheen.lineTo (bounds.getWidth() * 0.30f, bounds.getHeight());
        sheen.lineTo (0.0f, bounds.getHeight());
        sheen.closeSubPath();
        // The slanted clip must end before the rims are drawn, or they and the later rules and
        // legends would be cut off at the sheen's edge. On a panel 200 wide that edge runs from x
        // = 84 at the top to x = 60 at the bottom.
        g.saveState();
        g.reduceClipRegion (sheen);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.05f), 0.0f,
                                                           juce::Colours::white.withAlpha (0.0f), bounds.getHeight()));
        g.fillRoundedRectangle (bounds.reduced (1.0f), 6.0f);
        g.restoreState();
        g.setColour (juce::Colours::white.withAlpha (0.10f));
        g.drawRoundedRectangle (bounds.reduced (1.0f), 6.0f, 1.0f);
        // Drawn after the light rim because the two overlap: this stroke covers 0 to 1 pixel from
        // the edge and the light one 0.5 to 1.5, so a thin light line remains just inside the
        // black.
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (bounds.reduced (0.5f), 6.0f, 1.0f);
    }
    else
    {
        const auto titleBar = static_cast<float> (options.getProperty ("titleBarHeight", 0));
        // The section keeps one pixel free on three sides and two at the bottom: a 100 by 50 panel
        // gives 98 by 47 at (1, 1).
        PanelDrawing::drawSection (g, context.style, bounds.reduced (1.0f, 1.0f).withTrimmedBottom (1.0f),
                                   options.getProperty ("title", "").toString(), titleBar);
        if (titleBar > 0.0f && options.getProperty ("title", "").toString().isEmpty())
        {
            // a header bar without a title: the panel's own selector and switches sit on it
            const auto bar = juce::Rectangle<float> (2.0f, 2.0f, bounds.getWidth() - 4.0f, titleBar);
            g.setColour (juce::Colour (0xff1d1c1b));
            g.fillRoundedRectangle (bar, 4.0f);
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.fillRect (bar.getX() + 1.0f, bar.getBottom() - 1.0f, bar.getWidth() - 2.0f, 1.0f);
            g.setColour (juce::Colours::white.withAlpha (0.06f));
            g.fillRect (bar.getX() + 1.0f, bar.getBottom(), bar.getWidth() - 2.0f, 1.0f);
        }
    }

    // engraved rules between areas: [x1, y1, x2, y2], a dark line with a light one beside it
    if (const auto* rules = options["rules"].getArray())
        for (const auto& rule : *rules)
        {
            // Each rule must itself be an array of at least four numbers, since var's integer
            // index requires an element that exists.
            const juce::Line<float> line (static_cast<float> (rule[0]), static_cast<float> (rule[1]), static_cast<float> (rule[2]),
                                          static_cast<float> (rule[3]));
            g.setColour (juce::Colours::black.withAlpha (0.55f));
            g.drawLine (line, 1.0f);
            g.setColour (juce::Colours::white.withAlpha (0.07f));
            // Moving the light line both right and down lets one offset serve horizontal and
            // vertical rules: a rule from (10, 40) to (90, 40) gets its highlight from (11, 41) to
            // (91, 41).
            g.drawLine (juce::Line<float> (line.getStart() + juce::Point<float> (1.0f, 1.0f), line.getEnd() + juce::Point<float> (1.0f, 1.0f)), 1.0f);
        }
    // legends of the controls that stand on this panel, in its own coordinates (text centred on x)
    if (const auto* legends = options["legends"].getArray())
        for (const auto& legend : *legends)
            PanelDrawing::drawLegend (g, PanelDrawing::tracked (context.style.getFont ("legend", static_cast<float> (legend.getProperty ("size", 27))), 0.05f),
                                      legend["text"].toString(), static_cast<float> (legend["at"][0]), static_cast<float> (legend["at"][1]),
                                      ArtStyle::getColour ("text"));

    if (const auto* insets = options["insets"].getArray())
        for (const auto& inset : *insets)
            PanelDrawing::drawWell (g,
                                    {static_cast<float> (inset[0]), static_cast<float> (inset[1]), static_cast<float> (inset[2]),
                                     static_cast<float> (inset[3])},
                                    5.0f, ArtStyle::display);
}

void MarkPainter::paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo&, const PaintContext&) const
{
    const auto shape = entry.options.getProperty ("shape", "").toString();
    const auto bounds = juce::Rectangle<float> (static_cast<float> (entry.frameWidth), static_cast<float> (entry.frameHeight));
    const auto c = bounds.getCentre();
    // Arrow sizes are fractions of the shorter side, so the arrow keeps its proportions in an
    // oblong image.
    const auto s = juce::jmin (bounds.getWidth(), bounds.getHeight());

    if (shape == "rise-arrow" || shape == "fall-arrow")
    {
        // a ramp with an arrow head: up for rise, down for fall
        const auto rise = shape == "rise-arrow";
        // y grows downwards, so the rising line starts below the centre. The start and end order
        // matters because addArrow puts the head at the end: in a 20 by 20 image, rise runs from
        // (3.6, 16) to (16.4, 4).
        const juce::Line<float> line (c.x - s * 0.32f, rise ? c.y + s * 0.3f : c.y - s * 0.3f, c.x + s * 0.32f,
                                      rise ? c.y - s * 0.3f : c.y + s * 0.3f);
        juce::Path arrow;
        arrow.addArrow (line, s * 0.09f, s * 0.34f, s * 0.3f);
        g.setColour (ArtStyle::secondaryText);
        g.fillPath (arrow);
    }
    else if (shape == "split-thumb")
    {
        // a layer-coloured pointer that hangs over the key edge it marks; its tip sits at "tipX"
        // (the editor centres the thumb a few pixels right of the edge)
        const auto tipX = static_cast<float> (entry.options.getProperty ("tipX", c.x));
        juce::Path pointer;
        // The body reaches one pixel below the triangle's base, so the two join without a gap. At
        // height 40 the body spans y = 1 to 23 and the triangle 22 to 39.
        pointer.addRoundedRectangle (1.0f, 1.0f, bounds.getWidth() - 2.0f, bounds.getHeight() * 0.55f, 3.0f);
        pointer.addTriangle (tipX - s * 0.3f, bounds.getHeight() * 0.55f, tipX + s * 0.3f, bounds.getHeight() * 0.55f, tipX,
                             bounds.getHeight() - 1.0f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillPath (pointer, juce::AffineTransform::translation (0.6f, 1.0f));
        g.setGradientFill (juce::ColourGradient::vertical (ArtStyle::layerB, 0.0f, ArtStyle::layerA, bounds.getHeight()));
        g.fillPath (pointer);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.fillRect (tipX - 0.5f, 4.0f, 1.0f, bounds.getHeight() * 0.55f - 6.0f);
    }
    else if (shape == "binding-line")
    {
        // an engraved bracket joining two controls
        const auto y = c.y;
        // The dark strokes go down first and the light ones follow one pixel higher. The uprights
        // rise from the base line, and the light ones reach 6 pixels above the centre, so the
        // image needs a height of at least 12 to show them whole.
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillRect (2.0f, y, bounds.getWidth() - 4.0f, 1.5f);
        g.fillRect (2.0f, y - 5.0f, 1.5f, 5.0f);
        g.fillRect (bounds.getWidth() - 3.5f, y - 5.0f, 1.5f, 5.0f);
        g.setColour (ArtStyle::secondaryText.withAlpha (0.7f));
        g.fillRect (2.0f, y - 1.0f, bounds.getWidth() - 4.0f, 1.0f);
        g.fillRect (2.0f, y - 6.0f, 1.0f, 5.0f);
        g.fillRect (bounds.getWidth() - 3.0f, y - 6.0f, 1.0f, 5.0f);
    }
}
} // namespace osmira::artgen
