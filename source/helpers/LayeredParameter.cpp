/*
 * Listens to the active layer manager for as long as the object lives, and has the owner re-bind
 * through updateAttachment when a layer switch affects its id.
 */
#include "helpers/LayeredParameter.h"

#include "parameters/Parameters.h"

namespace osmira::helpers
{
LayeredParameter::LayeredParameter (const juce::String& id, Parameters* params)
    : parameterID (id), parameters (params)
{
    if (parameters != nullptr)
        parameters->getActiveLayerManager().addLayerListener (this);
}

LayeredParameter::~LayeredParameter()
{
    if (parameters != nullptr)
        parameters->getActiveLayerManager().removeLayerListener (this);
}

bool LayeredParameter::isLayered() const
{
    return parameters != nullptr && parameters->isLayeredParameter (parameterID);
}

void LayeredParameter::activeLayerChanged (int)
{
    if (isLayered())
        updateAttachment();

    if (onActiveLayerChanged)
        onActiveLayerChanged();
}

void LayeredParameter::setParameterID (juce::String id)
{
    // The new id is stored first, so an updateAttachment that reads parameterID binds to the new
    // parameter.
    std::swap (parameterID, id);
    updateAttachment();
}
} // namespace osmira::helpers
