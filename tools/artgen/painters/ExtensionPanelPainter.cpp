#include "ExtensionPanelPainter.h"

#include "PanelDrawing.h"

namespace osmira::artgen
{
void ExtensionPanelPainter::paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo&, const PaintContext&) const
{
    const auto area =
        juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (entry.frameWidth), static_cast<float> (entry.frameHeight));
    if (!static_cast<bool> (entry.options.getProperty ("separator", false)))
    {
        paintGround (g, area);
        return;
    }

    // The separator frames the sections of the extension panel: an engraved outline with a
    // highlight on its lower right, transparent inside.
    const auto frame = area.reduced (1.5f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (frame, 8.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.drawRoundedRectangle (frame.translated (0.8f, 0.8f), 8.0f, 1.0f);
}

void ExtensionPanelPainter::paintGround (juce::Graphics& g, juce::Rectangle<float> area)
{
    // a vertical fall-off only: a diagonal one would band visibly over this long, low area
    const auto ground = juce::Colour (0xff1d1c1b);
    g.setGradientFill (
        juce::ColourGradient (ground.brighter (0.08f), 0.0f, area.getY(), ground.darker (0.1f), 0.0f, area.getBottom(), false));
    g.fillRect (area);

    // The front panel's lip casts a shadow on the bottom of the tray.
    juce::ColourGradient lip (juce::Colours::black.withAlpha (0.0f), 0.0f, area.getBottom() - 14.0f,
                              juce::Colours::black.withAlpha (0.5f), 0.0f, area.getBottom(), false);
    g.setGradientFill (lip);
    g.fillRect (area.withTop (area.getBottom() - 14.0f));
    g.setColour (juce::Colours::black);
    g.fillRect (area.getX(), area.getBottom() - 2.0f, area.getWidth(), 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.fillRect (area.getX(), area.getBottom() - 1.0f, area.getWidth(), 1.0f);
}
} // namespace osmira::artgen
