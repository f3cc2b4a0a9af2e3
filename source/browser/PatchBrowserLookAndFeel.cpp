/*
 * Restyles the shared browser look-and-feel with the product accent and its own text placement.
 * The row methods choose a colour and a text area and hand the text to drawRowText(), which
 * centres it vertically by its glyph outlines. Button captions take the same route after
 * getTextButtonFont() picks a size from the button height and fitCaption() adapts it to the width.
 * Two of the row methods first call the base with an empty text, so that it draws the row and the
 * text is drawn once, here.
 */
#include "PatchBrowserLookAndFeel.h"

#include "lookandfeel/Colours.h"

namespace osmira::lookandfeel
{
PatchBrowser::PatchBrowser()
{
    // The base constructor ran the base colour set; now every accent-derived id takes the product red.
    PatchBrowser::initColours();
}

void PatchBrowser::initColours()
{
    // The base sets its whole colour set, so it has to run first or it would overwrite the accent
    // colours below.
    halvane::ptb::LookAndFeel::initColours();

    for (const auto id : {(int)juce::ScrollBar::thumbColourId, (int)juce::ProgressBar::foregroundColourId,
                          (int)juce::ListBox::outlineColourId, (int)juce::CaretComponent::caretColourId})
        setColour (id, getAccentColour());
}

juce::Colour PatchBrowser::getAccentColour() const
{
    return colours::layerA;
}
} // namespace osmira::lookandfeel

namespace osmira::lookandfeel
{
juce::Font PatchBrowser::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Small buttons take a larger share of their height, so their captions stay legible.
    auto font = getHeaderFont();
    const auto h = (float) juce::jmax (0, buttonHeight);
    // The share falls in a straight line between heights 20 and 60. At 40 it is 0.7 - 0.2 * 0.5 =
    // 0.6, giving a font height of 24 at scale 1; at scale 2 the 48 is capped to 0.75 * 40 = 30.
    // The floor of 1 keeps the font height positive for a button without height.
    const auto share = 0.7f - 0.2f * juce::jlimit (0.0f, 1.0f, (h - 20.0f) / 40.0f);
    font.setHeight (juce::jmax (1.0f, juce::jmin (0.75f * h, share * h * scale)));
    return font;
}

juce::Rectangle<int> PatchBrowser::getCaptionArea (const juce::Component& button)
{
    // The frame is inset by 4; the caption keeps a little air inside it.
    const auto bounds = button.getLocalBounds();
    // A 200 x 60 button loses 12 at each side and 6 at top and bottom, leaving 176 x 48; the
    // minimums of 6 and 4 take over on small buttons.
    const auto side = juce::jmax (6, juce::roundToInt (0.06f * (float) bounds.getWidth()));
    const auto top = juce::jmax (4, juce::roundToInt (0.1f * (float) bounds.getHeight()));
    return bounds.reduced (side, top);
}

std::optional<juce::Font> PatchBrowser::fitCaption (juce::Font font, const juce::String& text, juce::Rectangle<int> area)
{
    const auto width = font.getStringWidthFloat (text);
    if (width <= (float) area.getWidth())
        return font;
    // For an area 88 wide, a caption of 110 gives 0.8 and is shrunk to fit, while one of 160 gives
    // 0.55 and returns nullopt, leaving the fallback to the caller.
    const auto factor = (float) area.getWidth() / juce::jmax (1.0f, width);
    if (factor < 0.6f)
        return std::nullopt;
    return font.withHeight (font.getHeight() * factor);
}

void PatchBrowser::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
{
    const auto area = getCaptionArea (button);
    if (area.isEmpty())
        return;

    const auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
                            .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
    g.setColour (colour);

    const auto text = button.getButtonText();
    const auto font = getTextButtonFont (button, button.getHeight());
    const auto fitted = fitCaption (font, text, area);
    // A pressed button moves its caption or arrow down by one pixel.
    const auto shift = isDown ? 1 : 0;

    if (! fitted.has_value() && (text == "Prev" || text == "Next"))
    {
        // A narrow step button: an arrow of the caption's height reads better than a cut word.
        const auto size = juce::jmin ((float) area.getWidth(), font.getHeight() * 0.8f);
        const auto centre = area.toFloat().getCentre().translated (0.0f, (float) shift);
        // The tip lies 0.75 of half from the centre and the base 0.5 on the other side: with size
        // 20 the arrow reaches 7.5 one way and 5 the other, and is 20 high.
        const auto half = size * 0.5f;
        juce::Path arrow;
        if (text == "Prev")
            arrow.addTriangle (centre.x - half * 0.75f, centre.y, centre.x + half * 0.5f, centre.y - half, centre.x + half * 0.5f, centre.y + half);
        else
            arrow.addTriangle (centre.x + half * 0.75f, centre.y, centre.x - half * 0.5f, centre.y - half, centre.x - half * 0.5f, centre.y + half);
        g.fillPath (arrow);
        return;
    }

    // A caption that did not fit is drawn at the smallest permitted size, and drawRowText() cuts
    // it with an ellipsis.
    const auto captionFont = fitted.value_or (font.withHeight (font.getHeight() * 0.6f));
    const auto width = juce::jmin ((float) area.getWidth(), captionFont.getStringWidthFloat (text));
    // drawRowText() starts at the left edge of its area, so centring is done by narrowing the area
    // to the caption's width around the same centre. The extra pixel leaves room for a caption
    // that only just fits.
    drawRowText (g, captionFont, text, area.toFloat().withSizeKeepingCentre (width + 1.0f, (float) area.getHeight()).translated (0.0f, (float) shift));
}

void PatchBrowser::drawRowText (juce::Graphics& g, const juce::Font& font, const juce::String& text, juce::Rectangle<float> area)
{
    if (text.isEmpty() || area.getWidth() <= 0.0f)
        return;

    // The visible extent of capitals and descenders around the baseline, whatever the face's metrics say.
    juce::GlyphArrangement probe;
    // The probe text is fixed, so different captions in one font get the same baseline whether or
    // not they have descenders.
    probe.addLineOfText (font, "Hgy", 0.0f, 0.0f);
    juce::Path outlines;
    probe.createPath (outlines);
    const auto ink = outlines.getBounds();
    // The probe is laid out with its baseline at 0, so ink above it is negative. Ink from -14 to 4
    // has its middle at -5; in an area centred on 20 the baseline becomes 25 and the ink spans 11
    // to 29.
    const auto baseline = area.getCentreY() - (ink.getY() + ink.getBottom()) * 0.5f;

    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (font, text, area.getX(), baseline, area.getWidth(), true);
    glyphs.draw (g);
}

void PatchBrowser::drawListRow (int rowNumber, juce::Graphics& g, int width, int height, const juce::String& text, bool isSelected,
                                bool showCornerMark)
{
    halvane::ptb::LookAndFeel::drawListRow (rowNumber, g, width, height, {}, isSelected, showCornerMark);
    // Unlike the patch rows below, the text colour here does not depend on isSelected.
    g.setColour (findColour (juce::ListBox::textColourId));
    drawRowText (g, getTextFont(), text,
                 { (float) juce::roundToInt ((float) width * textIndent), 0.0f,
                   (float) juce::roundToInt ((float) width * (1.0f - 2.0f * textIndent) - 0.025f * (float) width), (float) juce::jmax (0, height) });
}

void PatchBrowser::drawPatchRow (int rowNumber, juce::Graphics& g, int width, int height, int textWidth, const juce::String& text,
                                 bool isSelected)
{
    halvane::ptb::LookAndFeel::drawPatchRow (rowNumber, g, width, height, textWidth, {}, isSelected);
    g.setColour (isSelected ? juce::Colour (0xff000000) : findColour (juce::ListBox::textColourId));
    // The indent and this width add up to textWidth, so the text may run to the end of the text
    // column but not past it.
    drawRowText (g, getTextFont(), text,
                 { (float) juce::roundToInt ((float) textWidth * textIndent), 0.0f,
                   (float) juce::jmax (0, juce::roundToInt ((float) textWidth * (1.0f - textIndent))), (float) juce::jmax (0, height) });
}

void PatchBrowser::drawPatchRowComponent (juce::Graphics& g, int width, int height, bool drawText, bool isSelected, const juce::String& text,
                                          juce::Rectangle<int>)
{
    // Set ahead of the early return, so the graphics context carries the row's text colour even
    // when no text is drawn.
    g.setColour (isSelected ? juce::Colour (0xff000000) : findColour (juce::ListBox::textColourId));
    if (! drawText)
        return;
    // A fifth of the width stays free at the right, enough for the 0.04 + 2 * 0.075 = 0.19 that
    // LayerLibraryListRow uses for its margin and two marks.
    drawRowText (g, getTextFont(), text,
                 { (float) juce::roundToInt ((float) width * textIndent), 0.0f,
                   (float) juce::jmax (0, juce::roundToInt ((float) width * (1.0f - textIndent - 0.2f))), (float) juce::jmax (0, height) });
}
} // namespace osmira::lookandfeel
