#pragma once

#include "dsp/DawSyncHandler.h"
#include "parameters/InternalProcessor.h"
#include "parameters/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace osmira::test
{
using TestProcessor = osmira::helpers::InternalProcessor;

/** A parameter's id, or an empty text for a parameter without one. */
inline juce::String idOf (const juce::AudioProcessorParameter* parameter)
{
    auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter);
    return withId != nullptr ? withId->getParameterID() : juce::String();
}

/** One complete parameter model, as the processor builds it. The tempo handler outlives it. */
struct ParameterModel
{
    dsp::DawSyncHandler tempo;
    TestProcessor processor;
    juce::ValueTree instanceSettings { "instanceSettings" };
    juce::ValueTree userSettings { "userSettings" };
    juce::UndoManager undoManager;
    Parameters parameters { processor, instanceSettings, userSettings, &undoManager, tempo };

    ~ParameterModel() { parameters.removeXmodTempoListeners(); }

    /** A parameter that must exist. */
    juce::RangedAudioParameter& get (const juce::String& id, int layer = 0)
    {
        auto* parameter = parameters.getParameter (id, layer);
        if (parameter == nullptr)
            throw std::runtime_error (("missing parameter " + id).toStdString());
        return *parameter;
    }

    /** The parameter's text at a plain value. */
    juce::String textAt (const juce::String& id, float plainValue, int layer = 0)
    {
        auto& parameter = get (id, layer);
        return parameter.getText (parameter.convertTo0to1 (plainValue), 0);
    }

    /** Sets a plain value as the editor does. */
    void set (const juce::String& id, float plainValue, int layer = 0)
    {
        auto& parameter = get (id, layer);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    }
};

/** One model shared by the read-only tests of an executable (building it takes a while). */
inline ParameterModel& getSharedModel()
{
    static ParameterModel model;
    return model;
}
} // namespace osmira::test
