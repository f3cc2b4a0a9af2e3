#pragma once

#include "components/Led.h"
#include "components/ToggleButton.h"

namespace osmira::components
{
/** A property toggle with an LED in its top-right corner; the owner binds the LED. Message thread. */
class ToggleButtonWithLed : public juce::Component, public helpers::GlobalPosition<ToggleButtonWithLed>
{
public:
    ToggleButtonWithLed (const juce::Identifier& property, int type, juce::ValueTree& tree);
    ~ToggleButtonWithLed() override;

    void resized() override;

    ToggleButton toggle;
    Led led;
};

/** A tab toggle on "keyboardSideTab" with one LED per layer, showing in which layers its function is
    switched on. Message thread. */
class ToggleButtonWithLayerLeds : public juce::Component, public helpers::GlobalPosition<ToggleButtonWithLayerLeds>
{
public:
    ToggleButtonWithLayerLeds (int ledShift, int type, juce::ValueTree& tree, int onValue);
    ~ToggleButtonWithLayerLeds() override;

    /** ledA follows layer A's copy of the id, ledB layer B's. */
    void bindLayerLeds (Parameters& parameters, const juce::String& parameterID);
    void resized() override;

    int ledShift;
    ToggleButton toggle;
    Led ledA;
    Led ledB { true };
};
} // namespace osmira::components
