/*
 * Fills its bounds with a rounded black shape at the opacity and corner size set by its owner.
 */
#include "HV_Shared_Lib/gui/TranslucentOverlay.h"

#include "HV_Shared_Lib/gui/Palette.h"

namespace halvane::gui
{
void TranslucentOverlay::paint (juce::Graphics& g)
{
    g.setColour (Palette::black);
    g.setOpacity (opacity);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerSize);
}
} // namespace halvane::gui
