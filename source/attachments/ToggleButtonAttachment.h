#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace osmira
{
class Parameters;
}

namespace osmira::attachments
{
/** Ties a toggle to a parameter: the toggle is on while the value truncates to `onValue`; a click writes
    `onValue` (a selector) or flips 0/1 (a switch) as one undoable gesture, and while offset editing is on
    writes the same value to the other layer unless it is locked. Message thread. */
class ToggleButtonAttachment : private juce::Button::Listener
{
public:
    ToggleButtonAttachment (juce::RangedAudioParameter& parameter, juce::Button& button, Parameters& parameters, int onValue, bool selectsValue);
    ~ToggleButtonAttachment() override;

private:
    void parameterChanged (float value);
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    Parameters& parameters;
    juce::ParameterAttachment attachment;
    bool ignoreCallbacks = false;
    int onValue;
    bool selectsValue;
    juce::String baseParameterId;
};
} // namespace osmira::attachments
