#pragma once

#include "HV_Shared_Lib/gui/AlertWithButtons.h"

#include <memory>

namespace halvane::gui
{
/** A prompt: a message, a text editor and a row of buttons; the callback reads `textEditor`. */
class AlertWithTextbox : public AlertWithButtons
{
public:
    AlertWithTextbox (juce::String title, juce::String message, Callback callback, juce::StringArray buttonTexts);

    void paint (juce::Graphics&) override;
    void resized() override;

    std::unique_ptr<juce::TextEditor> textEditor;
};
} // namespace halvane::gui
