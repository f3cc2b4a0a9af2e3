/*
 * Forwards effect lookups, writes and settings requests to the parameter model, handing out a
 * block value as a parameter pointer, a reader function and a version counter.
 */
#include "effects/ParametersEffectSource.h"

#include "parameters/ParameterBase.h"
#include "parameters/Parameters.h"

namespace osmira::dsp
{
BlockValue ParametersEffectSource::findBlockValue (const juce::String& id)
{
    const auto* parameter = dynamic_cast<const ParameterBase*> (parameters.getParameter (id, 0));
    // dynamic_cast gives null both for a null parameter and for one of another class.
    if (parameter == nullptr)
        return {};
    return { parameter, [] (const void* p) noexcept { return static_cast<const ParameterBase*> (p)->getBlockValue(); },
             &parameter->getBlockValueVersion() };
}

void ParametersEffectSource::setParameterValue (const juce::String& id, float plainValue)
{
    parameters.setParameterValue (id, plainValue);
}

juce::ValueTree ParametersEffectSource::getInstanceSettings()
{
    return parameters.getInstanceSettings();
}
} // namespace osmira::dsp
