/*
 * Draws one LED or an evenly spaced row of them for one frame of a strip. paintFrame reads the
 * options, works out the centres and which LED is lit, and leaves each LED to drawLed, which holds
 * no state and layers bezel, halo, dome and highlight.
 */
#include "LedPainter.h"

namespace osmira::artgen
{
void LedPainter::drawLed (juce::Graphics& g, juce::Point<float> centre, float diameter, juce::Colour colour, bool lit)
{
    const auto radius = diameter * 0.5f;
    const auto dome = juce::Rectangle<float> (diameter, diameter).withCentre (centre);

    // bezel: a dark ring sunk into the panel
    g.setGradientFill (juce::ColourGradient (juce::Colours::black, dome.getX(), dome.getY(), juce::Colour (0xff4a4a4a),
                                             dome.getRight(), dome.getBottom(), false));
    // The bezel is 1.5 px wide whatever the diameter.
    g.fillEllipse (dome.expanded (1.5f));

    if (lit)
    {
        // The halo fades to nothing at two radii from the centre, exactly where the ellipse below
        // ends, so no edge shows. An LED of 20 px needs 40 px of room for it.
        juce::ColourGradient halo (colour.withAlpha (0.55f), centre, colour.withAlpha (0.0f),
                                   centre.translated (radius * 2.0f, 0.0f), true);
        g.setGradientFill (halo);
        g.fillEllipse (dome.expanded (radius));
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.interpolatedWith (colour, 0.25f),
                                                 centre.translated (-radius * 0.15f, -radius * 0.15f), colour,
                                                 centre.translated (radius, 0.0f), true));
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (colour.darker (1.6f), centre.translated (-radius * 0.3f, -radius * 0.3f),
                                                 colour.darker (4.5f), centre.translated (radius, 0.0f), true));
    }
    // Uses the gradient left by either branch above, so each branch must set its dome fill last.
    g.fillEllipse (dome);

    // specular highlight, top left
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.6f : 0.22f));
    g.fillEllipse (
        juce::Rectangle<float> (radius * 0.7f, radius * 0.5f).withCentre (centre.translated (-radius * 0.35f, -radius * 0.45f)));
}

void LedPainter::paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo& frame, const PaintContext&) const
{
    const auto& options = entry.options;
    // At least 1, since the width is divided by it below.
    const auto count = juce::jmax (1, static_cast<int> (options.getProperty ("count", 1)));
    const auto colour = ArtStyle::getColour (options.getProperty ("colour", "layerA").toString());
    const auto width = static_cast<float> (entry.frameWidth);
    const auto height = static_cast<float> (entry.frameHeight);
    const auto diameter = static_cast<float> (options.getProperty ("diameter", height * 0.5f));

    if (count == 1)
    {
        const auto offset = static_cast<float> (options.getProperty ("offsetX", 0.0));
        // In a strip of a single step the first frame is also the last, so the LED is lit.
        drawLed (g, {width * 0.5f + offset, height * 0.5f}, diameter, colour, frame.step == frame.steps - 1);
        return;
    }
    // Each LED sits in the middle of its share: a width of 120 and 4 LEDs give centres at 15, 45,
    // 75 and 105. A step beyond the last LED leaves the whole row dark.
    const auto pitch = width / static_cast<float> (count);
    for (int i = 0; i < count; ++i)
        drawLed (g, {pitch * (static_cast<float> (i) + 0.5f), height * 0.5f}, diameter, colour, i == frame.step);
}
} // namespace osmira::artgen
