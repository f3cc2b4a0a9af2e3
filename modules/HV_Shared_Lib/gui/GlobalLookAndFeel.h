#pragma once

#include "HV_Shared_Lib/gui/AlertComponentBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::gui
{
/** Base look-and-feel of every toolkit widget and alert: the toolkit palette, "Oswald" and
    "Sintony" fonts, accent-framed buttons and text editors, popup menus, pill-shaped progress bars
    and the alert box painting. Message thread; owners detach their components before deleting it. */
class GlobalLookAndFeel : public juce::LookAndFeel_V4, public AlertComponentBase::LookAndFeelMethods
{
public:
    GlobalLookAndFeel();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    juce::Font getLabelFont (juce::Label& label) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::Font getPopupMenuFont() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool highlighted,
                               bool down) override;
    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                          const juce::String& textToShow) override;
    void drawResizableWindowBorder (juce::Graphics& g, int w, int h, const juce::BorderSize<int>& border,
                                    juce::ResizableWindow& window) override;

    /** Paints one alert box; empty areas are replaced by their defaults, which the caller sees. */
    void drawAlert (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& title,
                    const juce::String& message, juce::Rectangle<int>& titleArea, juce::Rectangle<int>& messageArea) override;
    /** An alert whose controls sit lower down: default title area, message in the upper middle. */
    void drawAlertWithMessageArea (juce::Graphics& g, juce::Rectangle<int> bounds, juce::String title,
                                   juce::String message) override;
    /** An alert with a large title area and the message below it. */
    virtual void drawAlertWithTitleAndMessageAreas (juce::Graphics& g, juce::Rectangle<int> bounds, juce::String title,
                                                    juce::String message);

    /** The colour that fills window borders. */
    juce::Colour windowColour{0xff2b2929};

protected:
    /** The separator row shared with the header variant. */
    static void drawPopupMenuSeparator (juce::Graphics& g, const juce::Rectangle<int>& area);
    /** Submenu arrow, text and shortcut text (steps shared with the header variant); r loses the arrow. */
    void drawPopupMenuText (juce::Graphics& g, juce::Rectangle<int> r, bool hasSubMenu, juce::Colour textColour,
                            const juce::String& text, const juce::String& shortcutKeyText);
};

/** A popup-menu item's shortcut text, right-aligned in the item at 0.75 of the item font's height. */
void drawPopupMenuShortcut (juce::Graphics& g, const juce::Font& itemFont, const juce::String& shortcutKeyText,
                            juce::Rectangle<int> area);

/** The maker's logo drawn by the alerts: white lettering with an accent dot, 400 x 152 pixels. */
juce::Image getMakerLogo();
} // namespace halvane::gui
