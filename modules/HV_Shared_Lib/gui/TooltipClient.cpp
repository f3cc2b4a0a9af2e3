/*
 * Reads and writes the value behind a tip, which is either a parameter or a property of a tree. A
 * bound parameter takes precedence in both directions; the property is used only without one, and
 * a null property id gives empty text and refuses input.
 */
#include "HV_Shared_Lib/gui/TooltipClient.h"

#include "HV_Shared_Lib/gui/TypedValueParser.h"
#include "HV_Shared_Lib/parameters/ProcessorParameterBase.h"

namespace halvane::gui
{
TooltipClient::TooltipClient (juce::Component* ownerComponent) : owner (ownerComponent) {}

TooltipClient::~TooltipClient()
{
    // The derived part is already destroyed here, so listeners can rely only on this base.
    listeners.call ([this] (Listener& l) { l.tooltipClientRemoved (this); });
}

void TooltipClient::setParameter (juce::RangedAudioParameter* newParameter)
{
    // The tree itself stays, so a valid one keeps the client live even after a null parameter is
    // bound.
    propertyId = {};
    parameter = newParameter;
}

juce::Point<int> TooltipClient::getTipPosition()
{
    return {owner->getWidth() / 2 + tipOffset, owner->getHeight() / 2 + tipOffset};
}

juce::String TooltipClient::getTipText()
{
    if (parameter != nullptr)
        return parameter->getText (parameter->getValue(), maximumValueLength) + parameter->getLabel();

    if (propertyId.isNull())
        return {};

    const auto value = tree.getProperty (propertyId);

    if (valueToText)
        return valueToText ((float) (double) value);

    return value.toString();
}

bool TooltipClient::setValueFromText (const juce::String& text, juce::UndoManager* undoManager)
{
    if (parameter != nullptr)
    {
        if (const auto* flags = dynamic_cast<const ProcessorParameterBase*> (parameter); flags != nullptr && flags->isLocked())
            return false;

        const auto result = TypedValueParser::parse (*parameter, text);

        if (!result.accepted)
            return false;

        // One gesture, one undo step, as a knob's click would make.
        juce::ParameterAttachment writer (*parameter, {}, undoManager);
        // The parser's result is normalised but the gesture takes a plain value, hence the
        // conversion.
        writer.setValueAsCompleteGesture (parameter->convertFrom0to1 (result.normalisedValue));
        return true;
    }

    if (propertyId.isNull())
        return false;

    const auto number = TypedValueParser::parseNumber (text);

    if (!number.has_value())
        return false;

    // The number is narrowed to float first, so the tree holds the same precision that valueToText
    // receives.
    tree.setProperty (propertyId, (double) (float) *number, nullptr);
    return true;
}
} // namespace halvane::gui
