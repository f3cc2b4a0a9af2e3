#pragma once

#include "HV_Shared_Lib/gui/AlertComponentBase.h"

#include <functional>

namespace halvane::gui
{
/** A message with a row of buttons. A click calls the callback with the alert and the clicked
    button, then hides the alert (the manager deletes it afterwards, never inside the click). */
class AlertWithButtons : public AlertComponentBase
{
public:
    using Callback = std::function<void (AlertWithButtons*, juce::TextButton*)>;

    AlertWithButtons (juce::String title, juce::String message, Callback callback, juce::StringArray buttonTexts);

    void resized() override;
    juce::Component* getDefaultFocusComponent() override;

    int getNumButtons() const noexcept { return buttons.size(); }
    juce::TextButton* getButton (int index) const noexcept { return buttons[index]; }

    /** The button that holds the focus when the alert is shown (the first by default). */
    int defaultButtonIndex = 0;

protected:
    /** Places the buttons in one centred row along the lower part of the alert, each at least as
        wide as its caption needs. */
    void layOutButtons();

    /** The width a button of this height needs to show its whole caption. */
    int getWidthNeededBy (juce::TextButton& button, int height);

    juce::OwnedArray<juce::TextButton> buttons;
    juce::StringArray buttonTexts;
    Callback callback;
};
} // namespace halvane::gui
