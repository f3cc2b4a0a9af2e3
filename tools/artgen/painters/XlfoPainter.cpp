/*
 * Draws a grid backing, a chevron arrow or a waveform button, chosen by the shape option.
 * paintFrame handles the grid and the arrows itself and returns early; other names go to
 * drawWaveButton, with the frame index as the button's state. That function paints a tile and
 * strokes one period of the curve sampled from waveAt. The irregular shapes take their levels from
 * hash, so they look the same on each run.
 */
#include "XlfoPainter.h"

#include <cmath>

namespace osmira::artgen
{
namespace
{
/** A fixed pseudo-random value 0 ... 1 for an index (the same on every build). */
float hash (unsigned index)
{
    // Relies on unsigned arithmetic wrapping around. Changing a constant or shift here changes the
    // drawn noise and random sine shapes.
    auto x = index * 2654435761u + 0x9e3779b9u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return static_cast<float> (x & 0xffffu) / 65535.0f;
}

/** The waveform's value -1 ... +1 at phase 0 ... 1. */
float waveAt (const juce::String& shape, float phase)
{
    constexpr auto twoPi = juce::MathConstants<float>::twoPi;
    if (shape == "sine")
        return std::sin (twoPi * phase);
    // Three straight pieces that meet: up to 1 at phase 0.25, down through 0 at 0.5 to -1 at 0.75,
    // then back to 0.
    if (shape == "triangle")
        return phase < 0.25f ? phase * 4.0f : phase < 0.75f ? 2.0f - phase * 4.0f : phase * 4.0f - 4.0f;
    if (shape == "ramp-up")
        return phase * 2.0f - 1.0f;
    if (shape == "ramp-down")
        return 1.0f - phase * 2.0f;
    if (shape == "square")
        return phase < 0.5f ? 1.0f : -1.0f;
    if (shape == "unipolar-square")
        return phase < 0.5f ? 1.0f : 0.0f;
    // Truncation holds each of twelve levels for a twelfth of the period, within -0.82 to 0.98.
    // Phase 0.5 uses index 6.
    if (shape == "noise")
        return hash (static_cast<unsigned> (phase * 12.0f)) * 1.8f - 0.82f;
    // random sine: smooth steps between fixed random levels
    const auto position = phase * 4.0f;
    // Names not matched above also end up here. Phase 0.3 gives position 1.2, so step 1 and t =
    // 0.2.
    const auto step = static_cast<unsigned> (position);
    const auto t = position - static_cast<float> (step);
    // Each step starts at the level where the previous one ended: step 1 starts from hash (41),
    // the target of step 0. The curve itself starts at 0.
    const auto from = step == 0 ? 0.0f : hash (step + 40) * 2.0f - 1.0f;
    const auto to = hash (step + 41) * 2.0f - 1.0f;
    // The cosine easing is flat at both ends of a step, so consecutive steps join without a
    // corner.
    return from + (to - from) * (0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * t));
}

// State 0 is normal, 1 hovered and 2 selected. The last two share the brighter tile; the accent
// rim and the glow mark the selected one.
void drawWaveButton (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& shape, int state, juce::Colour accent)
{
    auto tile = bounds.reduced (3.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (tile.translated (0.8f, 1.2f), 5.0f);
    g.setGradientFill (
        juce::ColourGradient::vertical (state == 0 ? juce::Colour (0xff2c2c2d) : juce::Colour (0xff3a3a3c), tile.getY(),
                                        state == 0 ? juce::Colour (0xff1c1c1d) : juce::Colour (0xff252527), tile.getBottom()));
    g.fillRoundedRectangle (tile, 5.0f);
    g.setColour (state == 2 ? accent.withAlpha (0.9f) : juce::Colours::white.withAlpha (state == 1 ? 0.22f : 0.10f));
    g.drawRoundedRectangle (tile.reduced (0.5f), 5.0f, state == 2 ? 1.4f : 1.0f);

    // the waveform, one period across the tile
    const auto plot = tile.reduced (7.0f, 11.0f);
    juce::Path wave;
    constexpr int points = 96;
    for (int i = 0; i <= points; ++i)
    {
        const auto phase = static_cast<float> (i) / points;
        // The cap keeps the last sample inside this period. At phase 1 the noise would otherwise
        // move on to a thirteenth level and the random sine to a fifth step.
        auto value = waveAt (shape, juce::jmin (phase, 0.9999f));
        const juce::Point<float> p (plot.getX() + phase * plot.getWidth(), plot.getCentreY() - value * plot.getHeight() * 0.5f);
        if (i == 0)
            wave.startNewSubPath (p);
        else if (shape == "square" || shape == "unipolar-square" || shape == "noise" || shape.startsWith ("ramp"))
        {
            // hard edges: vertical jumps, not slopes
            const auto last = wave.getCurrentPosition();
            // The threshold separates jumps from slopes: a square jumps by the full plot height
            // and a unipolar square by half, while a ramp moves 1/96 per sample. Noise skips the
            // test because neighbouring levels may lie closer than 0.3.
            if (std::abs (last.y - p.y) > plot.getHeight() * 0.3f || shape == "noise")
                wave.lineTo (p.x, last.y);
            wave.lineTo (p);
        }
        else
            wave.lineTo (p);
    }
    if (state == 2)
    {
        // The wide, faint stroke has to come before the curve so that it shows as a glow around
        // it.
        g.setColour (accent.withAlpha (0.25f));
        g.strokePath (wave, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    g.setColour (state == 2 ? accent.brighter (0.2f) : state == 1 ? ArtStyle::text : ArtStyle::secondaryText.withAlpha (0.8f));
    g.strokePath (wave,
                  juce::PathStrokeType (state == 0 ? 1.6f : 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

void XlfoPainter::paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo& frame, const PaintContext&) const
{
    const auto& options = entry.options;
    const auto shape = options.getProperty ("shape", "sine").toString();
    const auto accent = ArtStyle::getColour (options.getProperty ("accent", "layerA").toString());
    const auto bounds = juce::Rectangle<float> (static_cast<float> (entry.frameWidth), static_cast<float> (entry.frameHeight));

    if (shape == "grid")
    {
        const auto columns = static_cast<int> (options.getProperty ("columns", 2));
        const auto rows = static_cast<int> (options.getProperty ("rows", 4));
        g.setColour (ArtStyle::display.withAlpha (0.88f));
        g.fillRoundedRectangle (bounds, 6.0f);
        g.setColour (ArtStyle::frame);
        g.drawRoundedRectangle (bounds.reduced (0.5f), 6.0f, 1.0f);
        const auto inner = bounds.reduced (2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        // Starting at 1 draws inner dividers and no outer edges: two columns give one line at half
        // the width. A count of 1 or less draws none, so the division never meets zero.
        for (int c = 1; c < columns; ++c)
            g.fillRect (inner.getX() + inner.getWidth() * static_cast<float> (c) / static_cast<float> (columns) - 0.5f,
                        inner.getY() + 4.0f, 1.0f, inner.getHeight() - 8.0f);
        for (int r = 1; r < rows; ++r)
            g.fillRect (inner.getX() + 4.0f,
                        inner.getY() + inner.getHeight() * static_cast<float> (r) / static_cast<float> (rows) - 0.5f,
                        inner.getWidth() - 8.0f, 1.0f);
        return;
    }

    if (shape.startsWith ("arrow-"))
    {
        const auto lit = frame.index == 1;
        const auto c = bounds.getCentre();
        // The chevron is 2h tall and h wide, and the smaller limit keeps it inside the image: 20
        // by 60 gives h = 7.
        const auto h = juce::jmin (bounds.getWidth() * 0.35f, bounds.getHeight() * 0.22f);
        // An arrow name other than "arrow-left" points right.
        const auto direction = shape == "arrow-left" ? -1.0f : 1.0f;
        juce::Path chevron;
        chevron.startNewSubPath (c.x - direction * h * 0.5f, c.y - h);
        chevron.lineTo (c.x + direction * h * 0.5f, c.y);
        chevron.lineTo (c.x - direction * h * 0.5f, c.y + h);
        if (lit)
        {
            g.setColour (accent.withAlpha (0.25f));
            g.strokePath (chevron, juce::PathStrokeType (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        g.setColour (lit ? accent.brighter (0.2f) : ArtStyle::secondaryText.withAlpha (0.85f));
        g.strokePath (chevron, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        return;
    }

    drawWaveButton (g, bounds, shape, frame.index, accent);
}
} // namespace osmira::artgen
