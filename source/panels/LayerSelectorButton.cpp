/*
 * Builds the layer-mode stepper's image strip at construction, with one state for each step of
 * "LayerMode", and decides which value a click moves to.
 */
#include "panels/LayerSelectorButton.h"

#include "editor/GuiResources.h"
#include "parameters/Parameters.h"

namespace osmira::panels
{
LayerSelectorButton::LayerSelectorButton (Parameters& params) : IncButton ("LayerMode", twoLedWhite, params)
{
    auto* mode = params.getParameter ("LayerMode", 0);
    const auto count = mode != nullptr ? mode->getNumSteps() : 5;
    const auto source = loadGuiImage (getImageName (twoLedWhite));
    if (source.isValid())
    {
        strip.setImage (restackStrip (source, count), count, true);
        setSize (strip.getFrameWidth(), strip.getFrameHeight());
    }
    // The stepper shows no value tip.
    halvane::gui::TooltipClient::setParameter (nullptr);
}

// With five modes and a source 160 high, quarter is 40: the lower 120 rows go to the top, and
// copies of the first quarter follow at 120, 160 and 200. The last copy falls outside the 200-row
// result and is clipped.
juce::Image LayerSelectorButton::restackStrip (const juce::Image& source, int count)
{
    const auto width = source.getWidth();
    const auto quarter = source.getHeight() / 4;
    juce::Image result (juce::Image::ARGB, width, std::max (1, count * quarter), true);
    juce::Graphics g (result);
    const auto rest = source.getClippedImage ({ 0, quarter, width, source.getHeight() - quarter });
    g.drawImageAt (rest, 0, 0);
    const auto top = source.getClippedImage ({ 0, 0, width, quarter });
    for (int i = 0; i < count - 2; ++i)
        g.drawImageAt (top, 0, rest.getHeight() + i * quarter);
    return result;
}

int LayerSelectorButton::nextValue()
{
    const auto value = juce::roundToInt (getValue());
    return value < 2 ? value + 1 : 0;
}
} // namespace osmira::panels
