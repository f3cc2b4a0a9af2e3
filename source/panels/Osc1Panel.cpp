/*
 * Builds oscillator 1's controls and gives the frequency knob a list of positions to snap to. The
 * list comes from a static function, which lets Osc2Panel use the same grid.
 */
#include "panels/Osc1Panel.h"

#include "parameters/Parameters.h"

namespace osmira::panels
{
using components::Slider;
using components::ToggleButton;

// Both ends are included, hence <= 48: step 0 is 0.0, step 12 is 0.25 and step 48 is 1.0.
std::vector<float> Osc1Panel::makeFrequencySteps()
{
    std::vector<float> steps;
    for (int i = 0; i <= 48; ++i)
        steps.push_back ((float)i / 48.0f);
    return steps;
}

Osc1Panel::Osc1Panel (Parameters& parameters)
    : frequency ("Osc1Freq", Slider::KnobBlackLeft, parameters), sawtooth ("Osc1Sawtooth", ToggleButton::OneLedBlack, parameters),
      square ("Osc1Square", ToggleButton::OneLedBlack, parameters),
      pulseWidth ("Osc1PulseWidth", Slider::KnobBlackLeft, parameters), sync ("Osc1Sync", ToggleButton::OneLedBlack, parameters)
{
    // The element type is spelled out because pointers to sliders and toggle buttons don't deduce
    // to one common type.
    for (auto* control : std::initializer_list<juce::Component*>{&frequency, &sawtooth, &square, &pulseWidth, &sync})
        addAndMakeVisible (control);

    frequency.setValueTreeState (&parameters.getValueTreeState());
    frequency.setIsTimebaseSlider (true, makeFrequencySteps(), nullptr);
    frequency.setTimebaseSnapping (true);
}

Osc1Panel::~Osc1Panel() = default;

void Osc1Panel::resized()
{
    frequency.setGlobalPosition (538, 52);
    sawtooth.setGlobalPosition (676, 90);
    square.setGlobalPosition (741, 90);
    pulseWidth.setGlobalPosition (797, 52);
    sync.setGlobalPosition (935, 90);
}
} // namespace osmira::panels
