/*
 * Fills the layer with black at `alpha`, clamped to 0..1 and scaled to a byte: 0.5 gives 128.
 */
#include "HV_Shared_Lib/gui/AlertOverlayComponent.h"

namespace halvane::gui
{
void AlertOverlayComponent::paint (juce::Graphics& g)
{
    const auto alphaByte = alpha <= 0.0f ? 0 : alpha >= 1.0f ? 255 : juce::roundToInt (alpha * 255.0f);
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) alphaByte));
}
} // namespace halvane::gui
