/*
 * Shows a stepped parameter as a strip of LED pictures and moves it on at mouse release. The kind
 * passed to the constructor selects both the picture and its number of states, and the component
 * takes the size of one frame. A release asks nextValue() for the target, normalises it once and
 * hands the same number to the edited parameter and, during offset editing, to the other layer.
 */
#include "components/IncButton.h"

#include "parameters/Parameters.h"

namespace osmira::components
{
juce::String IncButton::getImageName (int kind)
{
    switch (kind)
    {
        case 0: return "buttons/two-led-two-states-black.png";
        case 1: return "buttons/two-led-three-states-black.png";
        case 2: return "buttons/two-led-three-states-on-white.png";
        case 3: return "buttons/two-led-white.png";
        default: return {};
    }
}

// Indexed by the same kinds as getImageName(), so a new kind needs an entry in both; an unknown
// kind counts as one state.
int IncButton::getNumStates (int kind)
{
    static constexpr int states[] = { 2, 3, 3, 4 };
    return kind >= 0 && kind < 4 ? states[kind] : 1;
}

IncButton::IncButton (const juce::String& id, int kind, Parameters& params) : Slider (id, Slider::KnobBlackLeft, params), buttonType (kind)
{
    strip.loadGuiImageIntoStrip (getImageName (kind), getNumStates (kind), true);
    setSize (strip.getFrameWidth(), strip.getFrameHeight());
}

// With a range of 0 to 2, successive releases give 1, 2, 0.
int IncButton::nextValue()
{
    const auto v = getValue();
    return v >= getMaximum() ? (int) getMinimum() : (int) (v + 1.0);
}

void IncButton::mouseUp (const juce::MouseEvent&)
{
    if (parameters == nullptr)
        return;
    auto* edited = parameters->getParameter (parameterID, 0);
    if (edited == nullptr)
        return;
    const auto& range = edited->getNormalisableRange();
    const auto normalised = range.convertTo0to1 (range.snapToLegalValue ((float) nextValue()));
    // Begin and end enclose the change so that the host sees one finished gesture per parameter.
    const auto apply = [normalised] (juce::RangedAudioParameter& target) {
        target.beginChangeGesture();
        target.setValueNotifyingHost (normalised);
        target.endChangeGesture();
    };
    apply (*edited);

    if (! isOffsetEditing() || ! isLayered())
        return;
    // The layers are numbered 1 and 2; a locked parameter on the other layer keeps its value.
    const auto other = parameters->getActiveLayerManager().getActiveLayer() == 2 ? 1 : 2;
    if (auto* otherLayerParameter = parameters->getParameter (parameterID, other);
        otherLayerParameter != nullptr && ! parameters->isParameterLocked (parameterID, other))
        apply (*otherLayerParameter);
}
} // namespace osmira::components
