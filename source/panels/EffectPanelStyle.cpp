/*
 * Builds captioned knobs from a table of specs, moves them to the anchors in that table, and gives
 * group labels one look. Nothing ties a knob to its spec but its index, so a panel must make and
 * place its knobs with the same table in the same order.
 */
#include "panels/EffectPanelStyle.h"

#include "lookandfeel/Colours.h"
#include "lookandfeel/Fonts.h"

namespace osmira::panels
{
void EffectPanelStyle::styleGroupLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (lookandfeel::makeLegendFont());
    // The light legend colour: the layer red reads at 4.3 : 1 at best on the dark panel, too faint
    // for a caption.
    label.setColour (juce::Label::textColourId, colours::foreground);
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
}

std::vector<std::unique_ptr<EffectPanelStyle::Knob>> EffectPanelStyle::makeKnobs (const std::vector<KnobSpec>& specs, Parameters& parameters)
{
    std::vector<std::unique_ptr<Knob>> knobs;
    for (const auto& spec : specs)
        knobs.push_back (std::make_unique<Knob> (spec.caption, 0, spec.parameterID, components::Slider::VectorKnob, parameters));
    return knobs;
}

void EffectPanelStyle::placeKnobs (const std::vector<KnobSpec>& specs, const std::vector<std::unique_ptr<Knob>>& knobs)
{
    // Ends with the shorter of the two lists, so a layout pass before the knobs are made moves
    // nothing.
    for (size_t i = 0; i < specs.size() && i < knobs.size(); ++i)
    {
        placeAtAnchor (*knobs[i], specs[i].x, specs[i].y);
        knobs[i]->getControl().updateModulationOverlayBounds();
    }
}
} // namespace osmira::panels
