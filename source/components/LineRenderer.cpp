/*
 * Turns an array of heights into a line path and a fill path, renders both into an image and draws
 * that image with a dot on top. resized computes the plot area and the gradients and then calls
 * rebuild, which setData calls as well. paint passes the drawing to the look and feel methods it
 * finds, while setPosition moves the dot through updatePoint and leaves the image alone.
 */
#include "components/LineRenderer.h"

#include "lookandfeel/Colours.h"

namespace osmira::components
{
namespace
{
    juce::Colour scaledRgb (juce::Colour c, float factor)
    {
        // The casts truncate, so 255 at factor 0.5 gives 127. Factors must stay within 0 to 1 to
        // fit a byte; alpha is kept.
        return juce::Colour ((juce::uint8) ((float) c.getRed() * factor), (juce::uint8) ((float) c.getGreen() * factor),
                             (juce::uint8) ((float) c.getBlue() * factor), c.getAlpha());
    }

    const juce::PathStrokeType lineStroke { 2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
} // namespace

juce::Colour LineRenderer::LookAndFeel::getLineColour()
{
    return colours::foreground;
}

void LineRenderer::LookAndFeel::drawLinePoint (juce::Graphics& g, LineRenderer& renderer)
{
    if (renderer.image.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (renderer.image, 0, 0);

    if (! renderer.isPointShown())
        return;

    const juce::Rectangle<float> dot (renderer.pointX - 5.0f, renderer.pointY - 5.0f, 10.0f, 10.0f);
    g.setColour (juce::Colour (0xffffffff));
    g.fillEllipse (dot);
    g.setColour (scaledRgb (getLineColour(), 1.0f / 1.3f));
    g.drawEllipse (dot, 2.0f);
}

void LineRenderer::LookAndFeel::drawLineRenderer (juce::Graphics& g, LineRenderer& renderer)
{
    // Strokes and fills the paths directly, whereas paint goes through drawLinePoint and the
    // cached image.
    g.setGradientFill (renderer.fillGradient);
    g.fillPath (renderer.fillPath);
    g.setGradientFill (renderer.lineGradient);
    g.strokePath (renderer.linePath, lineStroke);
}

LineRenderer::LineRenderer()
{
    setLookAndFeel (&lookAndFeel);
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

LineRenderer::~LineRenderer()
{
    // lookAndFeel is a member and dies before the Component base, so the base has to let go of it
    // first.
    setLookAndFeel (nullptr);
}

void LineRenderer::setData (const float* newValues)
{
    // Only the pointer is kept, and numPoints floats are read through it, now and on later
    // rebuilds and dot moves.
    values = newValues;
    numValues = numPoints;
    rebuild();
}

void LineRenderer::setPosition (float newPosition)
{
    position = newPosition;
    updatePoint();
}

void LineRenderer::updatePoint()
{
    if (values == nullptr || numValues < 1)
        return;

    // The index is truncated and clamped: with 1024 values, position 0.5 gives 511.5 and reads
    // values[511].
    const auto index = juce::jlimit (0, numValues - 1, (int) ((float) (numValues - 1) * position));
    const auto x = position * plotArea.getWidth() + plotArea.getX();
    const auto y = (1.0f - values[index]) * plotArea.getHeight() + plotArea.getY();

    if (! juce::approximatelyEqual (x, pointX) || ! juce::approximatelyEqual (y, pointY))
    {
        pointX = x;
        pointY = y;
        repaint();
    }
}

void LineRenderer::rebuild()
{
    linePath.clear();
    fillPath.clear();

    if (values != nullptr && numValues > 0)
    {
        const auto left = plotArea.getX();
        const auto top = plotArea.getY();
        const auto width = plotArea.getWidth();
        const auto height = plotArea.getHeight();

        linePath.startNewSubPath (left, (1.0f - values[0]) * height + top);
        // Dividing by numValues puts the last point just short of the right edge: at a plot width
        // of 512, point 1023 lies 511.5 pixels from the left.
        for (int j = 1; j < numValues; ++j)
            linePath.lineTo ((float) j / (float) numValues * width + left, (1.0f - values[j]) * height + top);

        // The fill is a closed copy, so the stroked line gets no edges along the sides and bottom
        // of the plot.
        fillPath = linePath;
        fillPath.lineTo (plotArea.getRight(), plotArea.getBottom());
        fillPath.lineTo (left, plotArea.getBottom());
        fillPath.closeSubPath();
    }

    if (getWidth() > 0 && getHeight() > 0)
    {
        // A fresh image, cleared to transparent, keeps the previous curve from showing through.
        image = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::Graphics g (image);
        g.setGradientFill (fillGradient);
        if (! g.getClipBounds().isEmpty() && ! fillPath.isEmpty())
            g.fillPath (fillPath);
        g.setGradientFill (lineGradient);
        g.strokePath (linePath, lineStroke);
    }

    repaint();
    sendChangeMessage();
}

LineRenderer::LookAndFeelMethods* LineRenderer::findLookAndFeelMethods()
{
    // The constructor sets lookAndFeel on this component, so the search ends at its first step
    // unless another look and feel was set.
    for (juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&c->getLookAndFeel()))
            return methods;
    return dynamic_cast<LookAndFeelMethods*> (&juce::LookAndFeel::getDefaultLookAndFeel());
}

void LineRenderer::paint (juce::Graphics& g)
{
    if (fillPath.isEmpty())
        return;

    if (auto* methods = findLookAndFeelMethods())
        methods->drawLinePoint (g, *this);
}

void LineRenderer::resized()
{
    // Components smaller than the two insets get an empty plot, not a negative one: a width of 40
    // gives 40 - 48, raised to 0.
    plotArea = { (float) inset, (float) inset, (float) std::max (0, getWidth() - 2 * inset), (float) std::max (0, getHeight() - 2 * inset) };

    auto* methods = findLookAndFeelMethods();
    const auto c = methods != nullptr ? methods->getLineColour() : colours::foreground;
    const auto dark = scaledRgb (c, 0.5f);

    fillGradient = juce::ColourGradient (c, 0.0f, 0.0f, dark, 0.0f, (float) getHeight(), false);

    lineGradient = fillGradient;
    // Colour 1 is the bottom end of the copied gradient, so the line has the same colour from top
    // to bottom.
    lineGradient.setColour (1, c);
    for (int i = 0; i < lineGradient.getNumColours(); ++i)
        if (lineGradient.getColour (i).getAlpha() != 0)
            lineGradient.setColour (i, lineGradient.getColour (i).withAlpha ((juce::uint8) 255));

    // Done after the copy, so that only the fill becomes translucent.
    fillGradient.multiplyOpacity (0.5f);

    // Comes last because rebuild renders with the plot area and both gradients.
    rebuild();
}

void LineRenderer::componentMovedOrResized (juce::Component&, bool wasMoved, bool)
{
    if (wasMoved)
        repaint();
}
} // namespace osmira::components
