/*
 * Builds an up or down triangle from the public geometry fields and installs it as the button's
 * shape.
 */
#include "TriangleButton.h"

namespace halvane::ptb
{
TriangleButton::TriangleButton()
    : juce::ShapeButton ("Triangle", juce::Colour (0xffffffff), juce::Colour (0xffffffff), juce::Colour (0xffffffff))
{
    updateShape();
}

juce::Path TriangleButton::createPath() const
{
    const auto x = triangleX, y = triangleY, w = triangleWidth, h = triangleHeight;
    juce::Path path;

    // With the default fields the tip is at (32.5, 45) when pointing down and at (32.5, 25) when
    // pointing up.
    if (pointsDown)
        path.addTriangle (x, y, x + w / 2.0f, y + h, x + w, y);
    else
        path.addTriangle (x, y + h, x + w / 2.0f, y, x + w, y + h);

    return path;
}

void TriangleButton::updateShape()
{
    setShape (createPath(), true, true, false);
}
} // namespace halvane::ptb
