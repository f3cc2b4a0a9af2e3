#pragma once

#include "HV_Shared_Lib/browser/LookAndFeel.h"

#include <optional>

namespace osmira::lookandfeel
{
/** The product's browser look-and-feel: the maker's one with the product red (the colour of layer A)
    as its accent, and button captions that always fit their buttons at one size per button height.
    Message thread; the owner detaches it from its components before deleting it. */
class PatchBrowser : public halvane::ptb::LookAndFeel
{
public:
    PatchBrowser();

    void initColours() override;
    juce::Colour getAccentColour() const override;

    /** A share of the button height (0.7 for buttons up to 20 high, down to 0.5 from 60 up) times
        the browser scale, never more than 0.75 of the height: buttons of one height share one size. */
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    /** The caption inside the button's frame: shrunk (to 0.6 of its size at most) when it is too wide;
        a "Prev" or "Next" caption that still does not fit becomes a left or right arrow. */
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown) override;

    /** Row and caption text centred on its visible glyphs, so capitals sit in the middle of the
        row and descenders are not cut; the text ends in an ellipsis when it is too wide. */
    static void drawRowText (juce::Graphics& g, const juce::Font& font, const juce::String& text, juce::Rectangle<float> area);

    void drawListRow (int rowNumber, juce::Graphics& g, int width, int height, const juce::String& text, bool isSelected,
                      bool showCornerMark) override;
    void drawPatchRow (int rowNumber, juce::Graphics& g, int width, int height, int textWidth, const juce::String& text,
                       bool isSelected) override;
    void drawPatchRowComponent (juce::Graphics& g, int width, int height, bool drawText, bool isSelected, const juce::String& text,
                                juce::Rectangle<int> bounds) override;

    /** Where a caption is drawn: inside the frame that drawButtonPanel draws. */
    static juce::Rectangle<int> getCaptionArea (const juce::Component& button);
    /** The caption font for an area: `font`, shrunk to fit the area's width down to 0.6 of its
        height; nullopt when even that is too wide. */
    static std::optional<juce::Font> fitCaption (juce::Font font, const juce::String& text, juce::Rectangle<int> area);
};
} // namespace osmira::lookandfeel
