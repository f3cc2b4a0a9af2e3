#pragma once

#include "HV_Shared_Lib/gui/GlobalLookAndFeel.h"

namespace halvane::gui
{
/** Look-and-feel of the editor's header, the footer bar and the product footer: grey strips with
    light "Sintony" text, outlined buttons on hover and numeric controls drawn as a value with step
    arrows. Message thread. */
class HeaderComponent_LookAndFeel : public GlobalLookAndFeel
{
public:
    HeaderComponent_LookAndFeel();

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool highlighted,
                               bool down) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    juce::Font getLabelFont (juce::Label& label) override;
    juce::Font getPopupMenuFont() override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position, float startAngle,
                           float endAngle, juce::Slider& slider) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
};
} // namespace halvane::gui
