/*
 * Keeps a button and a parameter in step: parameter changes set the toggle state, and clicks write
 * the parameter and, during offset editing, its counterpart in the other layer.
 */
#include "attachments/ToggleButtonAttachment.h"

#include "parameters/Parameters.h"

namespace osmira::attachments
{
ToggleButtonAttachment::ToggleButtonAttachment (juce::RangedAudioParameter& parameter, juce::Button& toggle, Parameters& params,
                                                int on, bool selects)
    : button (toggle), parameters (params),
      attachment (parameter, [this] (float value) { parameterChanged (value); }, params.getUndoManager()),
      onValue (on), selectsValue (selects), baseParameterId (Parameters::splitLayerParameterId (parameter.paramID).baseId)
{
    // Waits for the constructor body because the callback uses onValue and ignoreCallbacks, which
    // are initialised after attachment.
    attachment.sendInitialUpdate();
    button.addListener (this);
}

ToggleButtonAttachment::~ToggleButtonAttachment()
{
    button.removeListener (this);
}

void ToggleButtonAttachment::parameterChanged (float value)
{
    // The synchronous notification below also calls buttonClicked, which would write the value
    // back as a new gesture without this flag.
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    button.setToggleState ((int) value == onValue, juce::sendNotificationSync);
}

void ToggleButtonAttachment::buttonClicked (juce::Button*)
{
    if (ignoreCallbacks)
        return;
    // A switch writes the opposite of the state shown, so the button must not flip itself on a
    // click; parameterChanged updates it.
    const auto value = selectsValue ? (float) onValue : (button.getToggleState() ? 0.0f : 1.0f);
    attachment.setValueAsCompleteGesture (value);

    const auto& offsetEdit = parameters.getOffsetEditManager();
    if (baseParameterId.isEmpty() || ! (offsetEdit.isOffsetEditEnabled() || offsetEdit.isAltHeld())
        || ! parameters.isLayeredParameter (baseParameterId))
        return;
    const auto active = parameters.getActiveLayerManager().getActiveLayer();
    const auto other = active == 2 ? 1 : 2;
    if (parameters.isParameterLocked (baseParameterId, other))
        return;
    if (auto* otherParameter = parameters.getParameter (baseParameterId, other))
    {
        otherParameter->beginChangeGesture();
        // The plain value is normalised with the other parameter's own range.
        otherParameter->setValueNotifyingHost (otherParameter->convertTo0to1 (value));
        otherParameter->endChangeGesture();
    }
}
} // namespace osmira::attachments
