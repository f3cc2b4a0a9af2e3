/*
 * Follows a list of parameters and sets the strip's proportion to 1 while one of them is on,
 * otherwise to 0. setParameterIds stores the ids and lets updateAttachment build one attachment
 * per parameter found; a later change runs through setState into states, and showState derives the
 * proportion from them.
 */
#include "components/Led.h"

#include "parameters/Parameters.h"

namespace osmira::components
{
Led::Led (bool layerB) : FilmStrip (layerB ? "misc/led-b.png" : "misc/led.png"), LayeredParameter ({}, nullptr)
{
    useFixedProportion = true;
}

Led::~Led()
{
    if (parameters != nullptr)
        parameters->getActiveLayerManager().removeLayerListener (this);
    attachments.clear();
}

void Led::setParameterIds (Parameters& newParameters, const std::vector<juce::String>& ids)
{
    // The listener leaves the old manager before the pointer is replaced, since a second call may
    // bring another Parameters object.
    if (parameters != nullptr)
        parameters->getActiveLayerManager().removeLayerListener (this);
    parameters = &newParameters;
    parameterIds = ids;
    parameters->getActiveLayerManager().addLayerListener (this);
    if (! parameterIds.empty())
        parameterID = parameterIds.front();
    updateAttachment();
}

// Values are normalised throughout: the attachment reports plain values, which for the boolean and
// 0..1 parameters LEDs follow are the same, and others are converted back.
void Led::updateAttachment()
{
    if (parameters == nullptr || parameterID.isEmpty())
        return;
    attachments.clear();
    states.resize (parameterIds.size(), false);
    for (size_t i = 0; i < parameterIds.size(); ++i)
    {
        auto* parameter = parameters->getParameter (parameterIds[i], 0);
        if (parameter == nullptr)
            continue;
        // The captured index is the place in parameterIds, so it still fits states when an unknown
        // id was skipped.
        attachments.push_back (std::make_unique<juce::ParameterAttachment> (
            *parameter, [this, i, parameter] (float plain) { setState (i, parameter->convertTo0to1 (plain)); }, nullptr));
        // A new attachment reports only later changes, so the current value is read here.
        setState (i, parameter->getValue());
    }
    showState();
}

bool Led::isLit() const
{
    return std::find (states.begin(), states.end(), true) != states.end();
}

void Led::setState (size_t index, float normalisedValue)
{
    if (index < states.size())
        states[index] = normalisedValue > 0.5f;
    showState();
}

void Led::showState()
{
    proportion = isLit() ? 1.0f : 0.0f;
    repaint();
}
} // namespace osmira::components
