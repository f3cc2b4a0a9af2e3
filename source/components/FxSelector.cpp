/*
 * Joins a menu button and a dropdown into one click target. A press reaches mouseDown here, which
 * opens the dropdown's menu; the onMenuShown callback then sets menuOpen and the button's look.
 */
#include "components/FxSelector.h"

namespace osmira::components
{
FxSelector::FxSelector (const juce::String& parameterID, Parameters& parameters)
    : button (parameterID + "FxSelector", Button::Menu), dropdown (parameterID, Dropdown::TextSquareFx, parameters)
{
    setSize (dropdown.getWidth() + button.getWidth(), button.getHeight());
    // Both children let clicks through, so the selector itself handles the press.
    button.setInterceptsMouseClicks (false, false);
    dropdown.setInterceptsMouseClicks (false, false);
    dropdown.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 0, 0);
    dropdown.onMenuShown = [this] (bool open) {
        menuOpen = open;
        button.setState (open ? juce::Button::buttonDown : juce::Button::buttonNormal);
    };
    addAndMakeVisible (button);
    addAndMakeVisible (dropdown);
}

FxSelector::~FxSelector() = default;

void FxSelector::mouseDown (const juce::MouseEvent&)
{
    // With the button hidden a press does nothing, and resized gives the text the full width.
    if (button.isVisible() && ! menuOpen)
        dropdown.showPopupMenu();
}

void FxSelector::resized()
{
    if (button.isVisible())
    {
        button.setBounds (0, 0, button.getWidth(), button.getHeight());
        dropdown.setBounds (button.getRight(), 2, getWidth() - button.getWidth(), button.getHeight());
    }
    else
    {
        dropdown.setBounds (0, 2, getWidth(), button.getHeight());
    }
}
} // namespace osmira::components
