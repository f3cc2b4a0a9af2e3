#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::ptb
{
/** A white triangle button (the save dialog's author suggestions). Whoever changes `pointsDown`
    calls updateShape(). Message thread. */
class TriangleButton : public juce::ShapeButton
{
public:
    TriangleButton();

    /** The closed triangle within (triangleX, triangleY, triangleWidth, triangleHeight). */
    juce::Path createPath() const;

    /** Installs createPath() as the button's shape, resizing the button to it. */
    void updateShape();

    bool pointsDown = false;
    float triangleX = 10.0f;
    float triangleY = 25.0f;
    float triangleWidth = 45.0f;
    float triangleHeight = 20.0f;
};
} // namespace halvane::ptb
