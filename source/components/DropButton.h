#pragma once

#include "components/Dropdown.h"

namespace osmira::components
{
/** An image toggle that opens the value menu of a hidden dropdown; it shows on while the menu is open,
    and a press while the menu is open only closes it. Message thread. */
class DropButton : public juce::ToggleButton, public helpers::GlobalPosition<DropButton>
{
public:
    enum Type
    {
        QComp = 0
    };

    DropButton (const juce::String& parameterID, Type type, Parameters& parameters);
    ~DropButton() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    bool isMenuOpen() const noexcept { return menuOpen; }
    FilmStrip& getStrip() noexcept { return strip; }

    Dropdown dropdown;

private:
    FilmStrip strip;
    bool menuOpen = false;
    bool ignoreNextClick = false;
};
} // namespace osmira::components
