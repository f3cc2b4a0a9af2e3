#pragma once

#include "HV_Shared_Lib/gui/AlertWithButtons.h"

#include <memory>

namespace halvane::gui
{
/** A prompt: a message, a text editor and a row of buttons; the callback reads `textEditor`.
    The text editor holds the keyboard focus when the alert is shown, so typing goes into it. */
class AlertWithTextbox : public AlertWithButtons, private juce::Timer
{
public:
    AlertWithTextbox (juce::String title, juce::String message, Callback callback, juce::StringArray buttonTexts);

    void paint (juce::Graphics&) override;
    void resized() override;
    juce::Component* getDefaultFocusComponent() override;

    /** Shows `text` in the text editor to read and copy: read-only, selected, and set small enough
        to be seen whole (an address, a path). */
    void showReadOnlyText (const juce::String& text);

    void parentHierarchyChanged() override;

    std::unique_ptr<juce::TextEditor> textEditor;

private:
    /** A window that is not focused yet (a menu that chose the prompt is still closing) refuses the
        focus: the box asks again until its window has the focus, for a moment at most. */
    void timerCallback() override;

    static constexpr int focusRetryMs = 50, focusRetries = 40;
    int retriesLeft = 0;
};
} // namespace halvane::gui
