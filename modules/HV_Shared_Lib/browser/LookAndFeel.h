#pragma once

#include "HV_Shared_Lib/gui/GlobalLookAndFeel.h"

namespace halvane::ptb
{
/** The patch browser's look-and-feel: its palette, fonts, row height and row painters. The whole
    browser scales by `scale`, which multiplies every font height, the row height and the button font;
    fonts and sizes are computed on every call, so a new scale shows when widgets next ask.
    Subclasses change palette entries by overriding the getters and re-running initColours().
    Message thread; it must outlive every widget that points to it. */
class LookAndFeel : public halvane::gui::GlobalLookAndFeel
{
public:
    LookAndFeel();

    /** Sets the framework colour ids from the colour getters. */
    virtual void initColours();

    virtual juce::Colour getAccentColour() const { return juce::Colour (0xfffe5000); }
    virtual juce::Colour getBackgroundColour() const { return juce::Colour (0xff2b2b2b); }
    virtual juce::Colour getPanelColour() const { return panelColour; }
    virtual juce::Colour getTextColour() const { return textColour; }
    virtual juce::Colour getHighlightColour() const { return juce::Colours::white; }
    virtual juce::Colour getLightTextColour() const { return juce::Colour (0xffe8e2d8); }

    virtual juce::Font getTextFont() const;
    virtual juce::Font getBoldTextFont() const;
    virtual juce::Font getHeaderFont() const;
    virtual int getRowHeight() const;
    virtual float getTextFontSize() const { return 30.0f; }
    virtual float getHeaderFontSize() const { return 40.0f; }
    virtual float getCornerSize() const { return 8.0f; }

    virtual void drawButtonPanel (juce::Graphics& g, juce::Component& button, bool isHighlighted, bool isDown);
    virtual float getInfoLabelPadding() const { return 15.0f; }
    virtual void drawInfoLabel (juce::Graphics& g, juce::Label& label, float maxBarWidth, bool textInLowerPart, bool barOnly);
    virtual void drawListRow (int rowNumber, juce::Graphics& g, int width, int height, const juce::String& text, bool isSelected,
                              bool showCornerMark);
    virtual void drawProgramChangeRow (int rowNumber, juce::Graphics& g, int width, int height, const juce::String& label,
                                       const juce::String& slotName, bool isSelected);
    virtual void drawSelectionOutline (juce::Graphics& g, bool show, juce::Rectangle<int> area);
    virtual void drawPatchRow (int rowNumber, juce::Graphics& g, int width, int height, int textWidth, const juce::String& text,
                               bool isSelected);
    virtual void drawPatchRowComponent (juce::Graphics& g, int width, int height, bool drawText, bool isSelected,
                                        const juce::String& text, juce::Rectangle<int> bounds);
    virtual void drawDirectoryRow (int rowNumber, juce::Graphics& g, int width, int height, const juce::String& text,
                                   bool isSelected, bool isMissing);
    virtual void drawTextBar (juce::Graphics& g, juce::TextEditor& editor, juce::Rectangle<int> bounds, bool showPlaceholder,
                              const juce::String& placeholder, int maxLength);

    /** The button font: the header font at 0.8 of the button height times the scale, never taller
        than the button. */
    juce::Font getScaledButtonFont (juce::TextButton& button, int buttonHeight) const;

    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool isHighlighted,
                               bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float startAngle,
                           float endAngle, juce::Slider& slider) override;
    /** Text bars named "textbar" get a light rounded outline; other components an invisible one. */
    std::unique_ptr<juce::FocusOutline> createFocusOutlineForComponent (juce::Component& component) override;
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
    juce::Font getPopupMenuFont() override { return getTextFont(); }
    juce::Font getLabelFont (juce::Label&) override { return getTextFont(); }

    /** Left text indent of list rows, as a proportion of the row width. */
    float textIndent = 0.015f;
    /** The browser scale; written directly by the browser. */
    float scale = 1.0f;
    juce::Colour panelColour{0xff383838};
    juce::Colour textColour{0xffe3e3e3};

private:
    void fillRowBase (juce::Graphics& g, int rowNumber, int fullWidth, int fullHeight, bool isSelected) const;
    static int clampSize (int size) { return juce::jmax (0, size); }
};
} // namespace halvane::ptb
