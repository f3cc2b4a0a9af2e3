#pragma once

#include "components/Button.h"
#include "components/Dropdown.h"

namespace osmira::components
{
/** The effect-type selector of an effect slot: a menu button beside the type's text; a press opens the
    type menu, and the button shows pressed while the menu is open. Message thread. */
class FxSelector : public juce::Component
{
public:
    FxSelector (const juce::String& parameterID, Parameters& parameters);
    ~FxSelector() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void resized() override;

    bool isMenuOpen() const noexcept { return menuOpen; }

    Button button;
    Dropdown dropdown;

private:
    bool menuOpen = false;
};
} // namespace osmira::components
