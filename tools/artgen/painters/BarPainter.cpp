/*
 * Paints a horizontal bar in layers: base colour, optional gradient, edge lines, then optional
 * wells on top. The frame number is ignored, so every frame of an entry looks the same.
 */
#include "BarPainter.h"

#include "PanelDrawing.h"

namespace osmira::artgen
{
void BarPainter::paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo&, const PaintContext&) const
{
    const auto w = static_cast<float> (entry.frameWidth);
    const auto h = static_cast<float> (entry.frameHeight);
    const auto& options = entry.options;

    g.fillAll (ArtStyle::bar);

    // the editor's own gradient, from (2, 5) to (2, h - 5) over (1, 4, w - 2, h - 8)
    juce::ColourGradient gradient;
    gradient.point1 = {2.0f, 5.0f};
    gradient.point2 = {2.0f, h - 5.0f};
    if (const auto* stops = options["stops"].getArray())
        for (const auto& stop : *stops)
            gradient.addColour (static_cast<double> (stop[0]), ArtStyle::getColour (stop[1].toString()));
    // Without "stops" the gradient has no colours and the base fill stays visible.
    if (gradient.getNumColours() > 0)
    {
        g.setGradientFill (gradient);
        // The limits keep small frames from giving negative sizes: a height of 6 would otherwise
        // give -2.
        g.fillRect (juce::Rectangle<float> (1.0f, 4.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 8.0f)));
    }

    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.fillRect (0.0f, 0.0f, w, 1.0f);

    // "bottom" keeps the light line in row 0 and darkens the last row. Any other value, or none,
    // darkens row 0 over that light line and puts a new one in row 1.
    if (options["edge"].toString() == "bottom")
    {
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.fillRect (0.0f, h - 1.0f, w, 1.0f);
    }
    else
    {
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.fillRect (0.0f, 0.0f, w, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.10f));
        g.fillRect (0.0f, 1.0f, w, 1.0f);
    }

    if (const auto* wells = options["wells"].getArray())
        for (const auto& well : *wells)
            PanelDrawing::drawWell (g,
                                    {static_cast<float> (well[0]), static_cast<float> (well[1]), static_cast<float> (well[2]),
                                     static_cast<float> (well[3])},
                                    5.0f, ArtStyle::display);
}
} // namespace osmira::artgen
