#pragma once

// Reading text in rendered pictures as a reader would: which pixels are ink, how tall the ink of a
// text is, how tall each line's capitals are, and the contrast of the ink against its ground
// (relative luminance as the web's accessibility guidelines define it).

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

namespace osmira::testing
{
/** The web's relative luminance of a colour (sRGB channels made linear, weighted). */
inline double relativeLuminance (juce::Colour c)
{
    const auto linear = [] (juce::uint8 channel)
    {
        const auto v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
}

inline double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = relativeLuminance (a), lb = relativeLuminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

/** The ink of a text in a box of the picture. */
struct Ink
{
    int height;      // rows from the first to the last holding ink
    double contrast; // of the ink's strongest pixel against the box's ground
};

/** Which pixels of `box` are ink: those standing out from the box's ground (its median) by more than
    half the contrast in the box (light on dark or dark on light), with the contrast of the most
    distant pixel against the ground. Nothing when the box shows no ink. */
struct InkMask
{
    int width = 0, height = 0;
    std::vector<bool> ink; // row by row
    double contrast = 0.0;

    bool at (int column, int row) const { return ink[(size_t) (row * width + column)]; }
};

inline std::optional<InkMask> findInk (const juce::Image& picture, juce::Rectangle<int> box)
{
    box = box.getIntersection (picture.getBounds());
    if (box.isEmpty())
        return std::nullopt;

    std::vector<float> luminance;
    std::vector<juce::Colour> colours;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
        {
            const auto c = picture.getPixelAt (x, y);
            colours.push_back (c);
            luminance.push_back (0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue());
        }

    std::vector<size_t> order (luminance.size());
    std::iota (order.begin(), order.end(), size_t { 0 });
    std::nth_element (order.begin(), order.begin() + (long) order.size() / 2, order.end(),
                      [&] (size_t a, size_t b) { return luminance[a] < luminance[b]; });
    const auto groundIndex = order[order.size() / 2];
    const auto ground = luminance[groundIndex];
    const auto [darkest, lightest] = std::minmax_element (luminance.begin(), luminance.end());
    const auto lightOnDark = *lightest - ground >= ground - *darkest;
    const auto extremeIndex = (size_t) ((lightOnDark ? lightest : darkest) - luminance.begin());
    const auto extreme = luminance[extremeIndex];
    if (std::abs (extreme - ground) < 40.0f)
        return std::nullopt;

    const auto threshold = (extreme + ground) * 0.5f;
    InkMask mask { box.getWidth(), box.getHeight(), {}, contrastRatio (colours[extremeIndex], colours[groundIndex]) };
    for (const auto l : luminance)
        mask.ink.push_back (lightOnDark ? l > threshold : l < threshold);
    return mask;
}

/** The ink in `box`: the rows from the first to the last that hold ink, and its contrast. */
inline std::optional<Ink> measureInk (const juce::Image& picture, juce::Rectangle<int> box)
{
    const auto mask = findInk (picture, box);
    if (! mask)
        return std::nullopt;

    int first = -1, last = -1;
    for (int row = 0; row < mask->height; ++row)
        for (int column = 0; column < mask->width; ++column)
            if (mask->at (column, row))
            {
                if (first < 0)
                    first = row;
                last = row;
                break;
            }

    if (first < 0)
        return std::nullopt;
    return Ink { last - first + 1, mask->contrast };
}

/** The lines of text in `box`, top to bottom: for each band of rows holding ink, the rows from its
    top to its baseline (the last row inked at least a third as much as the band's busiest), so the
    height of its capitals and tall letters, without the descenders. */
inline std::vector<int> measureLineHeights (const juce::Image& picture, juce::Rectangle<int> box)
{
    std::vector<int> heights;
    const auto mask = findInk (picture, box);
    if (! mask)
        return heights;

    std::vector<int> counts ((size_t) mask->height, 0);
    for (int row = 0; row < mask->height; ++row)
        for (int column = 0; column < mask->width; ++column)
            counts[(size_t) row] += mask->at (column, row) ? 1 : 0;

    for (int row = 0; row < mask->height;)
    {
        if (counts[(size_t) row] == 0)
        {
            ++row;
            continue;
        }

        const auto top = row;
        while (row < mask->height && counts[(size_t) row] > 0)
            ++row;

        const auto busiest = *std::max_element (counts.begin() + top, counts.begin() + row);
        auto baseline = row - 1;
        while (baseline > top && counts[(size_t) baseline] * 3 < busiest)
            --baseline;
        heights.push_back (baseline - top + 1);
    }
    return heights;
}
} // namespace osmira::testing
