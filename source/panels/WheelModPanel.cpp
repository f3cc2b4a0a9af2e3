#include "panels/WheelModPanel.h"

namespace osmira::panels
{
using components::Slider;
using components::ToggleButton;

WheelModPanel::WheelModPanel (Parameters& parameters)
    : sourceMix ("WheelModSourceMix", Slider::KnobBlackLeft, parameters),
      frequencyA ("WheelModFreq1", ToggleButton::OneLedBlack, parameters),
      frequencyB ("WheelModFreq2", ToggleButton::OneLedBlack, parameters),
      pulseWidthA ("WheelModPulseWidth1", ToggleButton::OneLedBlack, parameters),
      pulseWidthB ("WheelModPulseWidth2", ToggleButton::OneLedBlack, parameters),
      filter ("WheelModFilter", ToggleButton::OneLedBlack, parameters)
{
    for (auto* control :
         std::initializer_list<juce::Component*>{&sourceMix, &frequencyA, &frequencyB, &pulseWidthA, &pulseWidthB, &filter})
        addAndMakeVisible (control);
}

WheelModPanel::~WheelModPanel() = default;

void WheelModPanel::resized()
{
    sourceMix.setGlobalPosition (37, 440);
    frequencyA.setGlobalPosition (173, 476);
    frequencyB.setGlobalPosition (237, 476);
    pulseWidthA.setGlobalPosition (303, 476);
    pulseWidthB.setGlobalPosition (368, 476);
    filter.setGlobalPosition (432, 476);
}
} // namespace osmira::panels
