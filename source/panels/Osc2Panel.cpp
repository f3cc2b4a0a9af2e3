/*
 * Builds oscillator 2's controls and switches the frequency knob between two step lists. Parameter
 * listeners on both layers and the knob's layer callback lead to chooseSteps, which picks a list
 * by the cached trackingOn. The tracking switch is read again when it changes on either layer or
 * when the edited layer changes.
 */
#include "panels/Osc2Panel.h"

#include "panels/Osc1Panel.h"
#include "parameters/Parameters.h"

namespace osmira::panels
{
using components::Slider;
using components::ToggleButton;

Osc2Panel::Osc2Panel (Parameters& params)
    : parameters (params), frequency ("Osc2Freq", Slider::KnobBlackLeft, params),
      fine ("Osc2Fine", Slider::KnobBlackLeft, params), sawtooth ("Osc2Sawtooth", ToggleButton::OneLedBlack, params),
      triangle ("Osc2Triangle", ToggleButton::OneLedBlack, params), square ("Osc2Square", ToggleButton::OneLedBlack, params),
      pulseWidth ("Osc2PulseWidth", Slider::KnobBlackCentre, params),
      lowFrequency ("Osc2LowFreq", ToggleButton::OneLedBlack, params),
      keyboardTracking ("Osc2KeyboardTracking", ToggleButton::OneLedBlack, params), trackedSteps (Osc1Panel::makeFrequencySteps())
{
    // Gives 108 values with both ends included: j = 0 is 0.0 and j = 107 is 1.0.
    for (int j = 0; j <= 107; ++j)
        untrackedSteps.push_back ((float)j / 107.0f);

    for (auto* control : std::initializer_list<juce::Component*>{&frequency, &fine, &sawtooth, &triangle, &square, &pulseWidth,
                                                                 &lowFrequency, &keyboardTracking})
        addAndMakeVisible (control);

    frequency.setValueTreeState (&parameters.getValueTreeState());
    frequency.setIsTimebaseSlider (true, trackedSteps, nullptr);
    frequency.setTimebaseSnapping (true);

    for (size_t i = 0; i < 2; ++i)
    {
        // Layers are numbered from 1 here, as 0 stands for the edited layer in followEditedLayer.
        const auto layer = (int)i + 1;
        lowFreqListeners[i].attachToParameter (parameters.getParameter ("Osc2LowFreq", layer), [this] (float) { chooseSteps(); });
        trackingListeners[i].attachToParameter (parameters.getParameter ("Osc2KeyboardTracking", layer),
                                                [this] (float) { followEditedLayer(); });
    }

    frequency.onActiveLayerChanged = [this] { followEditedLayer(); };
}

Osc2Panel::~Osc2Panel()
{
    // The callbacks capture this, so they are detached before the members they use are destroyed.
    for (auto& listener : lowFreqListeners)
        listener.detach();
    for (auto& listener : trackingListeners)
        listener.detach();
}

void Osc2Panel::followEditedLayer()
{
    // The switch is read afresh instead of taking the listener's value, which may belong to the
    // layer not being edited.
    trackingOn = parameters.getParameterValue ("Osc2KeyboardTracking", 0) != 0.0f;
    chooseSteps();
}

void Osc2Panel::chooseSteps()
{
    // Uses the last trackingOn that was read, so followEditedLayer must update it first.
    frequency.setIsTimebaseSlider (true, trackingOn ? trackedSteps : untrackedSteps, nullptr);
}

void Osc2Panel::resized()
{
    frequency.setGlobalPosition (539, 246);
    fine.setGlobalPosition (668, 246);
    sawtooth.setGlobalPosition (806, 283);
    triangle.setGlobalPosition (870, 283);
    square.setGlobalPosition (935, 283);
    pulseWidth.setGlobalPosition (991, 246);
    lowFrequency.setGlobalPosition (1129, 283);
    keyboardTracking.setGlobalPosition (1193, 283);
}
} // namespace osmira::panels
