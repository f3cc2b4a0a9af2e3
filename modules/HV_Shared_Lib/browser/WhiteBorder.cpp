/*
 * Paints a vertical white line and takes no part in mouse handling.
 */
#include "WhiteBorder.h"

namespace halvane::ptb
{
WhiteBorder::WhiteBorder()
{
    setInterceptsMouseClicks (false, false);
}

void WhiteBorder::paint (juce::Graphics& g)
{
    // This is the line's centre: at width 100 it is 98, and the stroke covers 97 to 99.
    const auto x = (float)(getWidth() - 2);
    g.setColour (juce::Colour (0xffffffff));
    g.drawLine (x, 0.0f, x, (float)getHeight(), 2.0f);
}
} // namespace halvane::ptb
