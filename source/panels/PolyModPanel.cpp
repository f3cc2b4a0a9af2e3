/*
 * Builds two amount knobs and three destination switches, binds them to their parameters and lays
 * them out in one row at fixed coordinates.
 */
#include "panels/PolyModPanel.h"

namespace osmira::panels
{
using components::Slider;
using components::ToggleButton;

PolyModPanel::PolyModPanel (Parameters& parameters)
    : filterEnvelopeAmount ("PolyModVolume", Slider::KnobBlackLeft, parameters),
      osc2Amount ("PolyModOsc2Amount", Slider::KnobBlackLeft, parameters),
      frequencyA ("PolyModFreq1", ToggleButton::OneLedBlack, parameters),
      pulseWidthA ("PolyModPulseWidth1", ToggleButton::OneLedBlack, parameters),
      filter ("PolyModFilter", ToggleButton::OneLedBlack, parameters)
{
    // One typed list of base pointers lets knobs and switches share the loop; a control left out
    // of it would never be shown.
    for (auto* control :
         std::initializer_list<juce::Component*>{&filterEnvelopeAmount, &osc2Amount, &frequencyA, &pulseWidthA, &filter})
        addAndMakeVisible (control);
}

PolyModPanel::~PolyModPanel() = default;

void PolyModPanel::resized()
{
    filterEnvelopeAmount.setGlobalPosition (34, 52);
    osc2Amount.setGlobalPosition (163, 52);
    frequencyA.setGlobalPosition (301, 90);
    pulseWidthA.setGlobalPosition (365, 90);
    filter.setGlobalPosition (430, 90);
}
} // namespace osmira::panels
