/*
 * Lets the other layer follow a slider edit by its difference from the edit's start.
 * beginOffsetEdit records the slider's value, applyOffsetEdit finds the other layer's parameter on
 * the first change and then writes to it, and endOffsetEdit closes the gesture. A non-null
 * otherParameter means that its gesture is open.
 */
#include "helpers/OffsetEditable.h"

#include "parameters/Parameters.h"

#include <cmath>

namespace osmira::helpers
{
OffsetEditable::~OffsetEditable()
{
    if (otherParameter != nullptr)
        otherParameter->endChangeGesture();
}

bool OffsetEditable::isOffsetEditing() const
{
    if (parameters == nullptr)
        return false;
    const auto& manager = parameters->getOffsetEditManager();
    return manager.isOffsetEditEnabled() || manager.isAltHeld();
}

void OffsetEditable::beginOffsetEdit()
{
    if (slider == nullptr)
        return;
    editArmed = true;
    // A gesture that is still open is kept; bindOtherLayer reuses it when the parameter is the
    // same.
    otherBound = false;
    startValue = lastValue = (float) slider->getValue();
    if (parameters != nullptr)
        updateOffsetLayers();
}

void OffsetEditable::endOffsetEdit()
{
    if (otherParameter != nullptr)
    {
        otherParameter->endChangeGesture();
        otherParameter = nullptr;
    }
    otherBound = false;
    lastOtherNormalised = std::numeric_limits<float>::quiet_NaN();
    if (slider != nullptr)
        startValue = lastValue = (float) slider->getValue();
}

void OffsetEditable::updateOffsetLayers()
{
    editedLayer = parameters->getActiveLayerManager().getActiveLayer();
    if (editedLayer != 1 && editedLayer != 2)
        editedLayer = 1;
    otherLayer = editedLayer == 1 ? 2 : 1;
}

bool OffsetEditable::bindOtherLayer()
{
    updateOffsetLayers();
    auto* other = otherLayer != editedLayer ? parameters->getParameter (parameterID, otherLayer) : nullptr;
    if (other == nullptr || parameters->isParameterLocked (parameterID, otherLayer))
        return false;

    // lastValue still holds the slider's value from before this change, so the first change is
    // carried over too.
    startValue = lastValue;
    otherStartValue = other->convertFrom0to1 (other->getValue());
    lastOtherNormalised = other->getValue();
    if (other != otherParameter)
    {
        // Only the old gesture ends: a full endOffsetEdit would re-base the edit past this change.
        if (otherParameter != nullptr)
            otherParameter->endChangeGesture();
        otherParameter = other;
        otherParameter->beginChangeGesture();
    }
    return true;
}

void OffsetEditable::applyOffsetEdit()
{
    if (parameters == nullptr || slider == nullptr || ! isLayered())
        return;
    if (! isOffsetEditing())
    {
        // Re-basing on each change while offset editing is off means that switching it on mid-drag
        // carries over only later movement.
        endOffsetEdit();
        return;
    }
    if (! editArmed)
        return;
    if (! otherBound)
    {
        otherBound = bindOtherLayer();
        if (! otherBound)
            return;
    }

    const auto& range = otherParameter->getNormalisableRange();
    // A slider moved from 0.4 to 0.6 takes another layer that started at 0.1 to 0.3. Measuring
    // from the start, rather than adding steps, lets a value clamped at a range end regain its old
    // distance when the slider moves back.
    const auto target = juce::jlimit (range.start, std::max (range.start, range.end),
                                      (float) slider->getValue() - startValue + otherStartValue);
    const auto normalised = range.convertTo0to1 (range.snapToLegalValue (target));
    if (std::isnan (lastOtherNormalised) || ! juce::approximatelyEqual (normalised, lastOtherNormalised))
    {
        lastOtherNormalised = normalised;
        otherParameter->setValue (normalised);
        otherParameter->sendValueChangedMessageToListeners (normalised);
    }
}
} // namespace osmira::helpers
