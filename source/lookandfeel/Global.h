#pragma once

#include "HV_Shared_Lib/gui/TooltipHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace osmira::lookandfeel
{
/** The look-and-feel the editor installs on itself, so every child without its own uses it: product
    colours, slider text boxes, popup menus and tooltips drawn as rounded dark boxes with a light
    outline (like the value tips), text editors, text buttons and document windows. Message thread. */
class Global : public juce::LookAndFeel_V4, public halvane::gui::TooltipHandler::Tip::LookAndFeelMethods
{
public:
    Global();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth,
                                    int& idealHeight) override;

    juce::Label* createSliderTextBox (juce::Slider& slider) override;

    void drawResizableWindowBorder (juce::Graphics& g, int w, int h, const juce::BorderSize<int>& border,
                                    juce::ResizableWindow& window) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

    // The value tips' look (the value-tip handler's look-and-feel interface).
    void drawTipBackground (juce::Graphics& g, juce::Rectangle<float> area) override;
    int getTipHeight() override { return 46; }

    juce::TextLayout createTipLayout (const juce::String& text, juce::Colour colour);
};
} // namespace osmira::lookandfeel
