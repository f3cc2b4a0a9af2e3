/*
 * Draws a number as slanted seven-segment digits in a recessed well. paintFrame adds the frame
 * index to the first number, turns the sum into text with one character per cell and looks up a
 * bit mask for each. drawDigit then builds the seven segments through makeSegment and lights those
 * whose bit is set. No state passes from one frame to the next.
 */
#include "SegmentDisplayPainter.h"

#include "PanelDrawing.h"

namespace osmira::artgen
{
namespace
{
// segments a b c d e f g, bit 0 = a
constexpr int segmentsOfDigit[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};

/** One segment as a slanted hexagon between two points, thickness t. */
juce::Path makeSegment (juce::Point<float> from, juce::Point<float> to, float t)
{
    // The two points must differ, because their distance is the divisor that makes this a unit
    // vector.
    const auto along = (to - from) / from.getDistanceFrom (to);
    const juce::Point<float> across (-along.y, along.x);
    const auto h = t * 0.5f;
    // Pulling the ends in by half the thickness plus 0.6 makes the hexagon's tips stop 0.6 short
    // of the corners, which keeps neighbouring segments apart.
    const auto a = from + along * (h + 0.6f);
    const auto b = to - along * (h + 0.6f);
    juce::Path p;
    p.startNewSubPath (a - along * h);
    p.lineTo (a + across * h);
    p.lineTo (b + across * h);
    p.lineTo (b + along * h);
    p.lineTo (b - across * h);
    p.lineTo (a - across * h);
    p.closeSubPath();
    return p;
}

void drawDigit (juce::Graphics& g, juce::Rectangle<float> cell, int mask, juce::Colour colour)
{
    const auto t = cell.getWidth() * 0.2f;
    const auto slant = cell.getWidth() * 0.1f;
    // Maps 0 to 1 fractions to stroke centres, leaving room for half a thickness and the slant. In
    // a 20 by 40 cell at the origin, the top left is (4, 2) and the bottom left (2, 38).
    auto at = [&] (float fx, float fy)
    {
        // italic: the top leans right
        return juce::Point<float> (cell.getX() + t * 0.5f + fx * (cell.getWidth() - t - slant) + (1.0f - fy) * slant,
                                   cell.getY() + t * 0.5f + fy * (cell.getHeight() - t));
    };
    const juce::Point<float> corners[6] = {at (0, 0), at (1, 0), at (1, 0.5f), at (1, 1), at (0, 1), at (0, 0.5f)};
    // Listed in bit order, since the loop index is also the bit number. Digit 1 is 0x06, bits 1
    // and 2, which are the two right-hand segments.
    const std::pair<int, int> ends[7] = {{0, 1}, {1, 2}, {2, 3}, {4, 3}, {5, 4}, {0, 5}, {5, 2}};
    for (int s = 0; s < 7; ++s)
    {
        const auto segment = makeSegment (corners[ends[s].first], corners[ends[s].second], t);
        const auto lit = (mask >> s) & 1;
        if (lit)
        {
            g.setColour (colour.withAlpha (0.25f));
            g.strokePath (segment, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            g.setColour (colour.brighter (0.15f));
        }
        else
            g.setColour (colour.withAlpha (0.07f));
        g.fillPath (segment);
    }
}
} // namespace

void SegmentDisplayPainter::paintFrame (juce::Graphics& g, const ArtEntry& entry, const FrameInfo& frame,
                                        const PaintContext&) const
{
    const auto& options = entry.options;
    const auto value = static_cast<int> (options.getProperty ("first", 0)) + frame.index;
    const auto digits = juce::jmax (1, static_cast<int> (options.getProperty ("digits", 2)));
    const auto colour = ArtStyle::getColour (options.getProperty ("colour", "layerA").toString());

    const auto bounds = juce::Rectangle<float> (static_cast<float> (entry.frameWidth), static_cast<float> (entry.frameHeight));
    PanelDrawing::drawWell (g, bounds.reduced (1.0f), 4.0f, ArtStyle::display);

    // glass: a faint sheen over the upper half
    auto glass = bounds.reduced (4.0f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.05f), glass.getY(),
                                                       juce::Colours::white.withAlpha (0.0f), glass.getCentreY()));
    g.fillRoundedRectangle (glass, 2.5f);

    auto area = glass.reduced (glass.getWidth() * 0.1f, glass.getHeight() * 0.16f);
    // Cells are separated by 0.3 of their width: two digits in an area 46 wide give cells of 20
    // and a gap of 6.
    const auto cellWidth = area.getWidth() / (static_cast<float> (digits) + 0.3f * static_cast<float> (digits - 1));
    // Padding guarantees a character for each cell. Longer text is read from the left, so 123 in
    // two cells would show 12.
    const auto text = juce::String (value).paddedLeft (' ', digits);
    for (int i = 0; i < digits; ++i)
    {
        const auto cell = area.removeFromLeft (cellWidth);
        area.removeFromLeft (cellWidth * 0.3f);
        const auto c = text[i];
        // A character that is not a digit gives mask 0, a cell with its seven segments unlit.
        drawDigit (g, cell, c >= '0' && c <= '9' ? segmentsOfDigit[c - '0'] : 0, colour);
    }
}
} // namespace osmira::artgen
