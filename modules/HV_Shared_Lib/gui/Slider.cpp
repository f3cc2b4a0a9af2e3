/*
 * Sets up the shared slider behaviour and decides which values a slider may take. The sync
 * parameter's listener switches the snapping, and snapValue applies it, both to attempted values
 * and to the current one when snapping comes on. The list from setIsTimebaseSlider must be
 * ascending, because nearestValue searches it by halves.
 */
#include "HV_Shared_Lib/gui/Slider.h"

#include <algorithm>

namespace halvane::gui
{
Slider::Slider() : MidiMappable_GUI_Base (static_cast<juce::Component&> (*this))
{
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setWantsKeyboardFocus (true);
    // Shift swaps to velocity dragging, and the same key suspends division snapping in snapValue.
    setVelocityModeParameters (1.0, 0, 0.0, true, juce::ModifierKeys::shiftModifier);
    setSliderSnapsToMousePosition (false);
    setMouseClickGrabsKeyboardFocus (false);
}

Slider::~Slider()
{
    // The callback captures `this`, so it is detached before the members it uses are destroyed.
    syncListener.detach();
}

bool Slider::isModifierActive (const juce::ModifierKeys& keys)
{
    return steppingEnabled && steppingModifier && steppingModifier (keys);
}

void Slider::setIsTimebaseSlider (bool isTimebase, std::vector<float> values, juce::RangedAudioParameter* syncParameter)
{
    isTimebaseSlider = isTimebase;
    timebaseValues = std::move (values);

    if (syncParameter != nullptr)
        syncListener.attachToParameter (syncParameter, [this] (float value) { setTimebaseSnapping (value != 0.0f); });

    setScrollWheelEnabled (false);
}

void Slider::setTimebaseSnapping (bool shouldSnap)
{
    timebaseSnapping = shouldSnap;

    // The synchronous notification lets listeners hear the snapped value before this call returns.
    if (shouldSnap)
        setValue (snapValue (getValue(), juce::Slider::absoluteDrag), juce::sendNotificationSync);
}

float Slider::nearestValue (const std::vector<float>& values, float value)
{
    jassert (!values.empty());

    if (value <= values.front())
        return values.front();

    if (value >= values.back())
        return values.back();

    // A value strictly between the ends has a neighbour on both sides: in {1, 2, 4}, 2.5 gives 2,
    // while 3 is a tie and gives 4.
    const auto upper = std::lower_bound (values.begin(), values.end(), value);
    const auto lower = std::prev (upper);
    return (value - *lower) < (*upper - value) ? *lower : *upper;
}

double Slider::snapValue (double attemptedValue, juce::Slider::DragMode)
{
    const auto keys = juce::ModifierKeys::getCurrentModifiers();

    // An empty list cannot be searched: such a slider does not snap.
    if (isTimebaseSlider && timebaseSnapping && !keys.isShiftDown() && !timebaseValues.empty())
        return nearestValue (timebaseValues, (float) attemptedValue);

    // Stepping rounds downwards, so 2.7 becomes 2 and -0.5 becomes -1.
    return isModifierActive (keys) ? std::floor (attemptedValue) : attemptedValue;
}

void Slider::setModifier (Modifiers modifier, ModifierPredicate& predicate)
{
    switch (modifier)
    {
        case Modifiers::ctrl:
            predicate = [] (const juce::ModifierKeys& keys) { return keys.isCtrlDown(); };
            break;
        case Modifiers::rightButton:
            predicate = [] (const juce::ModifierKeys& keys) { return keys.isRightButtonDown(); };
            break;
        case Modifiers::alt:
            predicate = [] (const juce::ModifierKeys& keys) { return keys.isAltDown(); };
            break;
    }
}
} // namespace halvane::gui
