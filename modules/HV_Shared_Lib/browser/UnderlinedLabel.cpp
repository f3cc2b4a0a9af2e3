/*
 * Paints the normal label first, then a line in the same text colour over it.
 */
#include "UnderlinedLabel.h"

namespace halvane::ptb
{
void UnderlinedLabel::paint (juce::Graphics& g)
{
    juce::Label::paint (g);
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();
    g.setColour (findColour (juce::Label::textColourId));
    // The line is centred on the bottom edge, so only its upper half, a tenth of the height,
    // shows.
    g.drawLine (0.0f, h, 0.8f * w, h, 0.2f * h);
}
} // namespace halvane::ptb
