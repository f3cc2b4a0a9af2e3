/*
 * Places one brand mark in the padded frame, with a tagline below it if there is one; PanelDrawing
 * does the lettering.
 */
#include "LogoPainter.h"

#include "PanelDrawing.h"

namespace osmira::artgen
{
void LogoPainter::paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo&, const PaintContext& context) const
{
    const auto& options = entry.options;
    auto area =
        juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (entry.frameWidth), static_cast<float> (entry.frameHeight));
    // The height sets the margin on all four sides: 600 by 100 with 0.15 leaves 570 by 70.
    area = area.reduced (area.getHeight() * static_cast<float> (options.getProperty ("padding", 0.15)));
    const auto colour = ArtStyle::getColour (options.getProperty ("colour", "text").toString());

    if (options["mark"].toString() == "maker")
    {
        PanelDrawing::drawMakerMark (g, context.style, area, colour, juce::Justification::centred);
        return;
    }

    const auto tagline = options["tagline"].toString();
    if (tagline.isEmpty())
    {
        PanelDrawing::drawProductMark (g, context.style, area, colour, juce::Justification::centred);
        return;
    }

    const auto taglineHeight = std::round (area.getHeight() * 0.17f);
    // removeFromTop also shrinks area to the strip that is left for the tagline. At a height of 70
    // the tagline height is 12, the name gets 47.2 and the strip is 22.8, of which the top 7.2
    // stay free as a gap.
    auto nameArea = area.removeFromTop (area.getHeight() - taglineHeight * 1.9f);
    PanelDrawing::drawProductMark (g, context.style, nameArea, colour, juce::Justification::centred);
    g.setColour (ArtStyle::secondaryText);
    g.setFont (PanelDrawing::tracked (context.style.getFont ("legend", taglineHeight * 1.25f), 0.25f));
    g.drawText (tagline, area.withTrimmedTop (taglineHeight * 0.6f), juce::Justification::centred, false);
}
} // namespace osmira::artgen
