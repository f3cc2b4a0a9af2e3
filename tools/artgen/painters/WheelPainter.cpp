#include "WheelPainter.h"

#include "PanelDrawing.h"

namespace osmira::artgen
{
void WheelPainter::paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo& frame, const PaintContext&) const
{
    const auto& options = entry.options;
    const auto height = static_cast<float> (entry.frameHeight);
    const auto centreX = static_cast<float> (options.getProperty ("centreX", entry.frameWidth / 2));
    const auto wheelWidth = static_cast<float> (options.getProperty ("width", 40));
    const auto travel = juce::degreesToRadians (static_cast<float> (options.getProperty ("travel", 100)));
    const auto markCentre = static_cast<bool> (options.getProperty ("centreMark", false));

    // the well may end above the image's bottom, leaving room for the wheel's legend below it
    const auto wellHeight = juce::jmin (height, static_cast<float> (options.getProperty ("wellHeight", height)));
    const auto well = juce::Rectangle<float> (centreX - wheelWidth * 0.5f - 7.0f, 3.0f, wheelWidth + 14.0f, wellHeight - 6.0f);
    PanelDrawing::drawWell (g, well, 6.0f, ArtStyle::display);

    const auto body =
        juce::Rectangle<float> (centreX - wheelWidth * 0.5f, well.getY() + 12.0f, wheelWidth, well.getHeight() - 24.0f);
    const auto radius = body.getHeight() * 0.5f;
    const auto cy = body.getCentreY();

    // the cylinder's shading: bright where it faces the light, dark towards the top and bottom edges
    {
        juce::ColourGradient shade (juce::Colour (0xff0b0b0b), body.getX(), body.getY(), juce::Colour (0xff0b0b0b), body.getX(),
                                    body.getBottom(), false);
        shade.addColour (0.32, juce::Colour (0xff3a3a3b));
        shade.addColour (0.5, juce::Colour (0xff2c2c2d));
        shade.addColour (0.8, juce::Colour (0xff151516));
        g.setGradientFill (shade);
        g.fillRoundedRectangle (body, 3.0f);
    }

    // ribs at fixed angles on the surface; the frame turns the cylinder (value up rolls the top away)
    const auto turn = (frame.getProportion() - 0.5f) * travel;
    constexpr int ribs = 64;
    for (int i = 0; i < ribs; ++i)
    {
        const auto angle = static_cast<float> (i) * juce::MathConstants<float>::twoPi / ribs + turn;
        const auto s = std::sin (angle);
        if (std::cos (angle) <= 0.05f)
            continue; // behind the cylinder
        const auto y = cy - radius * s;
        const auto facing = std::cos (angle);
        const auto light = juce::jlimit (0.0f, 1.0f, facing * (0.7f + 0.3f * s));
        g.setColour (juce::Colours::black.withAlpha (0.75f * facing));
        g.fillRect (body.getX() + 2.0f, y, wheelWidth - 4.0f, juce::jmax (0.6f, 1.6f * facing));
        g.setColour (juce::Colours::white.withAlpha (0.16f * light));
        g.fillRect (body.getX() + 2.0f, y - juce::jmax (0.5f, 1.0f * facing), wheelWidth - 4.0f,
                    juce::jmax (0.5f, 0.9f * facing));
    }

    // a painted band: at the pitch wheel's centre, low on the modulation wheel so it shows at the minimum
    const auto markAngle = (markCentre ? 0.0f : -0.25f * travel) + turn;
    if (std::cos (markAngle) > 0.1f)
    {
        const auto y = cy - radius * std::sin (markAngle);
        const auto thickness = 4.0f * std::cos (markAngle);
        g.setColour (ArtStyle::text.withAlpha (0.85f * std::cos (markAngle)));
        g.fillRect (body.getX() + 1.0f, y - thickness * 0.5f, wheelWidth - 2.0f, thickness);
    }

    // side rims and the gap shadow in the well
    g.setGradientFill (juce::ColourGradient::horizontal (juce::Colours::black.withAlpha (0.55f), body.getX(),
                                                         juce::Colours::transparentBlack, body.getX() + wheelWidth * 0.3f));
    g.fillRect (body.withWidth (wheelWidth * 0.3f));
    g.setGradientFill (juce::ColourGradient::horizontal (juce::Colours::transparentBlack, body.getRight() - wheelWidth * 0.3f,
                                                         juce::Colours::black.withAlpha (0.7f), body.getRight()));
    g.fillRect (body.withTrimmedLeft (wheelWidth * 0.7f));
    for (const auto edge : {body.getY(), body.getBottom()})
    {
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.8f), edge,
                                                           juce::Colours::transparentBlack, edge + (edge < cy ? 14.0f : -14.0f)));
        g.fillRect (
            juce::Rectangle<float> (body.getX(), juce::jmin (edge, edge + (edge < cy ? 14.0f : -14.0f)), wheelWidth, 14.0f));
    }
}
} // namespace osmira::artgen
