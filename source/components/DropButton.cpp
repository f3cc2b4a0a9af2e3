/*
 * Opens a hidden dropdown's menu from a toggle button: mouseDown notes whether the menu is open,
 * the click then opens the menu or is swallowed, and onMenuShown keeps the toggle state in step.
 */
#include "components/DropButton.h"

namespace osmira::components
{
DropButton::DropButton (const juce::String& id, Type, Parameters& parameters)
    : juce::ToggleButton (id), dropdown (id, Dropdown::TextWide, parameters), strip (this, "buttons/qcomp.png", 2, false)
{
    // Named, like every control, by the edited layer's id of its parameter.
    setName (dropdown.getName().isNotEmpty() ? dropdown.getName() : id);
    dropdown.onActiveLayerChanged = [this] { setName (dropdown.getName()); };
    setSize (strip.getFrameWidth(), strip.getFrameHeight());
    onClick = [this] {
        if (! ignoreNextClick)
            dropdown.showPopupMenu();
        else
            ignoreNextClick = false;
    };
    dropdown.onMenuShown = [this] (bool open) {
        menuOpen = open;
        // During an ignored press the click itself toggles the button off, so clearing the state
        // here too would let that click switch it on again.
        if (! ignoreNextClick)
            setToggleState (open, juce::dontSendNotification);
    };
    addChildComponent (dropdown);
}

DropButton::~DropButton() = default;

void DropButton::mouseDown (const juce::MouseEvent& e)
{
    // Sampled before the click, by which time the menu may have closed.
    ignoreNextClick = menuOpen;
    juce::ToggleButton::mouseDown (e);
}

void DropButton::paintButton (juce::Graphics& g, bool, bool)
{
    strip.paint (g);
}
} // namespace osmira::components
