/*
 * Combines a settings toggle with one LED, or with one LED per layer, in a component that takes
 * its size from the toggle's image. The toggle fills the component and handles the clicks, while
 * the LEDs lie on top and only display.
 */
#include "components/ToggleButtonWithLed.h"

#include "parameters/Parameters.h"

namespace osmira::components
{
ToggleButtonWithLed::ToggleButtonWithLed (const juce::Identifier& property, int type, juce::ValueTree& tree)
    : toggle (property, type, tree)
{
    // The LED covers part of the toggle, so clicks have to pass through it.
    led.setInterceptsMouseClicks (false, false);
    setSize (toggle.getWidth(), toggle.getHeight());
    addAndMakeVisible (toggle);
    addAndMakeVisible (led);
}

ToggleButtonWithLed::~ToggleButtonWithLed() = default;

void ToggleButtonWithLed::resized()
{
    toggle.setBounds (getLocalBounds());
    // Flush with the right edge, 3 pixels down: a 10 pixel LED in a 50 pixel button starts at x =
    // 40.
    led.setBounds (getWidth() - led.getWidth(), 3, led.getWidth(), led.getHeight());
}

ToggleButtonWithLayerLeds::ToggleButtonWithLayerLeds (int shift, int type, juce::ValueTree& tree, int onValue)
    : ledShift (shift), toggle (juce::Identifier ("keyboardSideTab"), type, tree, onValue)
{
    ledA.setInterceptsMouseClicks (false, false);
    ledB.setInterceptsMouseClicks (false, false);
    setSize (toggle.getWidth(), toggle.getHeight());
    addAndMakeVisible (toggle);
    addAndMakeVisible (ledA);
    addAndMakeVisible (ledB);
}

ToggleButtonWithLayerLeds::~ToggleButtonWithLayerLeds() = default;

// Uses fixed layers 1 and 2 instead of the active one, so the LEDs keep their meaning when the
// edited layer changes.
void ToggleButtonWithLayerLeds::bindLayerLeds (Parameters& parameters, const juce::String& parameterID)
{
    ledA.setParameterIds (parameters, { parameters.getLayerParameterId (parameterID, 1) });
    ledB.setParameterIds (parameters, { parameters.getLayerParameterId (parameterID, 2) });
}

void ToggleButtonWithLayerLeds::resized()
{
    // Any nonzero shift moves both LEDs 2 pixels further right.
    const auto d = ledShift != 0 ? 3 : 1;
    toggle.setBounds (getLocalBounds());
    ledB.setBounds (getWidth() + d - ledA.getWidth(), 1, ledB.getWidth(), ledB.getHeight());
    ledA.setBounds (getWidth() + d - ledB.getWidth() - 17, 1, ledA.getWidth(), ledA.getHeight());
}
} // namespace osmira::components
