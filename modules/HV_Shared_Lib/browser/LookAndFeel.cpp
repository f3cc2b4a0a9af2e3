/*
 * Paints the browser's rows, buttons, text bars, menus and knobs, and hands out the fonts and the
 * row height they are laid out with. Colours arrive by two routes: initColours copies the palette
 * getters into JUCE colour ids, which the painters read back with findColour, while row bases,
 * button panels and accents ask the getters at paint time. A changed palette therefore needs
 * initColours to run again, or the two routes disagree. Font sizes are multiplied by the shared
 * scale in the font getters, so painters use those fonts as they come.
 */
#include "LookAndFeel.h"

#include "HV_Shared_Lib/browser/TextBar.h"

namespace halvane::ptb
{
LookAndFeel::LookAndFeel()
{
    // A virtual call from the constructor runs this class's own colour set; subclasses re-run theirs.
    LookAndFeel::initColours();
}

// Stores colour values, not links to the getters, so a later change of a getter's result is not
// seen through these ids until this runs again. Components that set one of these ids themselves
// still win when they are asked through their own findColour.
void LookAndFeel::initColours()
{
    const auto highlight = getHighlightColour();
    const auto accent = getAccentColour();
    const auto background = getBackgroundColour();

    setColour (juce::ListBox::textColourId, highlight);
    setColour (juce::ListBox::outlineColourId, accent);
    // An alpha of zero keeps the list from painting over what lies behind it; its rows bring their
    // own fill.
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00ffffff));
    setColour (juce::Label::textColourId, highlight);
    setColour (juce::TextButton::textColourOnId, highlight);
    setColour (juce::TextButton::textColourOffId, highlight);
    setColour (juce::TextButton::buttonColourId, background);
    setColour (juce::ScrollBar::thumbColourId, accent);
    setColour (juce::ScrollBar::backgroundColourId, background);
    setColour (juce::ResizableWindow::backgroundColourId, background);
    setColour (juce::TextEditor::backgroundColourId, background.brighter (0.4f));
    setColour (juce::TextEditor::textColourId, highlight);
    setColour (juce::PopupMenu::backgroundColourId, background);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, background.brighter (0.75f));
    setColour (juce::PopupMenu::textColourId, highlight);
    setColour (juce::PopupMenu::highlightedTextColourId, highlight);
    setColour (juce::PopupMenu::headerTextColourId, highlight);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00ffffff));
    setColour (juce::ProgressBar::backgroundColourId, getPanelColour());
    setColour (juce::ProgressBar::foregroundColourId, accent);
    setColour (juce::CaretComponent::caretColourId, accent);
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, background.brighter (0.75f));
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, highlight);
    setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, highlight);
    setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00000000));
    setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00000000));
}

namespace
{
struct WindowProperties : juce::FocusOutline::OutlineWindowProperties
{
    juce::Rectangle<int> getOutlineBounds (juce::Component& component) override { return component.getScreenBounds(); }

    void drawOutline (juce::Graphics& g, int width, int) override
    {
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, (float)width, 0.0f), 5.0f, 1.0f);
    }
};

// Focus outline for text bars. The corner size is copied when the outline is created, so an
// existing outline keeps its old rounding if the look-and-feel's value changes.
struct TextBarWindowProperties : juce::FocusOutline::OutlineWindowProperties
{
    explicit TextBarWindowProperties (float cornerSize) : corner (cornerSize) {}

    juce::Rectangle<int> getOutlineBounds (juce::Component& component) override { return component.getScreenBounds(); }

    void drawOutline (juce::Graphics& g, int width, int height) override
    {
        g.setColour (juce::Colours::white.darker (0.25f));
        // The 3 pixel stroke is centred on a path 3 pixels inside the window, so it covers 1.5 to
        // 4.5 pixels from the edge and is not clipped. A window 100 wide gives a path 94 wide.
        g.drawRoundedRectangle (juce::Rectangle<int> (3, 3, juce::jmax (0, width - 6), juce::jmax (0, height - 6)).toFloat(),
                                corner, 3.0f);
    }

    float corner;
};
} // namespace

// The component's name picks the outline: one named exactly "textbar" gets the thick rounded
// frame. Renaming such a component changes its focus outline without any compile error.
std::unique_ptr<juce::FocusOutline> LookAndFeel::createFocusOutlineForComponent (juce::Component& component)
{
    if (component.getName() == "textbar")
        return std::make_unique<juce::FocusOutline> (std::make_unique<TextBarWindowProperties> (getCornerSize()));

    return std::make_unique<juce::FocusOutline> (std::make_unique<WindowProperties>());
}

// The fill starts at -1 on both axes, so callers pass the row size plus 2 to reach one pixel past
// the far edges as well. A row 200 wide is passed as 202 and covers -1 to 201.
void LookAndFeel::fillRowBase (juce::Graphics& g, int rowNumber, int fullWidth, int fullHeight, bool isSelected) const
{
    // Odd rows in the background colour, even rows in the panel colour, lighter when selected.
    const auto base = (rowNumber % 2 != 0) ? getBackgroundColour() : getPanelColour();
    g.setColour (isSelected ? base.brighter (0.75f) : base);
    g.fillRect (-1, -1, fullWidth, fullHeight);
}

// The scale is already in the returned height, so multiplying by it again would enlarge the text
// twice. The same holds for the bold and header fonts.
juce::Font LookAndFeel::getTextFont() const
{
    return juce::Font ("Sintony", getTextFontSize() * scale, juce::Font::plain);
}

juce::Font LookAndFeel::getBoldTextFont() const
{
    return juce::Font ("Sintony", "Bold", getTextFontSize() * scale);
}

juce::Font LookAndFeel::getHeaderFont() const
{
    return juce::Font ("Oswald", getHeaderFontSize() * scale, juce::Font::plain);
}

// One line of text plus a fifth for spacing: a text size of 15 at scale 2 gives 36. Rounding
// happens after scaling, so the height follows the scale closely.
int LookAndFeel::getRowHeight() const
{
    return juce::roundToInt (getTextFontSize() * 1.2f * scale);
}

void LookAndFeel::drawButtonPanel (juce::Graphics& g, juce::Component& button, bool isHighlighted, bool isDown)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const auto body = juce::Rectangle<int> (2, 2, clampSize (w - 4), clampSize (h - 4)).toFloat();
    const auto panel = getPanelColour();

    // Pressed is tested before highlighted, because a pressed button is normally under the mouse
    // too and would otherwise keep the hover colour.
    if (isDown)
        g.setColour (panel.withBrightness (0.1f));
    else if (isHighlighted)
        g.setColour (panel.withBrightness (0.3f));
    else
        g.setGradientFill ({panel.withBrightness (0.22f), 2.0f, 0.0f, panel.darker (0.4f), 2.0f, (float)h - 2.0f, false});

    g.fillRoundedRectangle (body, getCornerSize());
    g.setColour (getAccentColour());
    // The accent frame sits 2 pixels inside the body's edge, so a rim of the panel colour stays
    // visible around it.
    g.drawRoundedRectangle (juce::Rectangle<int> (4, 4, clampSize (w - 8), clampSize (h - 8)).toFloat(), getCornerSize(), 2.0f);
}

// Paints the bar first and the text over it. The text uses the browser's text font, not the
// label's own, while its colour, border and justification come from the label.
void LookAndFeel::drawInfoLabel (juce::Graphics& g, juce::Label& label, float maxBarWidth, bool textInLowerPart, bool barOnly)
{
    const auto w = label.getWidth();
    const auto h = label.getHeight();
    g.setColour (getPanelColour().brighter (0.1f));
    // The bar is as wide as the caller's limit but stops 10 pixels before the label's right edge,
    // and takes the middle 70 percent of the height.
    g.fillRect (juce::Rectangle<float> (0.0f, 0.15f * (float)h, juce::jmin ((float)w - 10.0f, maxBarWidth), 0.7f * (float)h));

    // This leaves out the outline at the end as well as the text.
    if (barOnly)
        return;

    const auto font = getTextFont();
    g.setFont (font);
    g.setColour (label.findColour (juce::Label::textColourId));
    auto text = label.getText();
    juce::Rectangle<int> area;

    if (textInLowerPart)
    {
        // The text gets the lower 85 percent: a label 40 high leaves 6 pixels free at the top and
        // 34 for the text. This branch does not shorten the text beforehand.
        const auto lowerHeight = juce::jmin (h, juce::roundToInt ((float)h * 0.85f));
        area = label.getBorderSize().subtractedFrom (juce::Rectangle<int> (0, h - lowerHeight, w, lowerHeight));
    }
    else
    {
        area = label.getBorderSize().subtractedFrom (juce::Rectangle<int> (0, 0, w, h));
        const auto textWidth = (int)std::ceil (font.getStringWidthFloat (text));

        if (w < textWidth && text.isNotEmpty())
        {
            // Shortens by average character width. Twenty characters measuring 200 average 10; a
            // label 100 wide then has room for 10, of which 3 go to the dots, so 7 characters are
            // kept. The lower limit of 1 prevents a division by zero for very narrow text.
            const auto average = juce::jmax (1, textWidth / text.length());
            const auto keep = juce::jmax (0, juce::roundToInt ((float)w / (float)average) - 3);
            text = text.substring (0, keep) + "...";
        }
    }

    // As many whole lines as the area holds, but at least one, so a label lower than its font
    // still draws text. The scale limit of 1 in the next call keeps the letters from being
    // squeezed.
    const auto lines = juce::jmax (1, (int)((float)area.getHeight() / font.getHeight()));
    g.drawFittedText (text, area, label.getJustificationType(), lines, 1.0f);
    g.setColour (label.findColour (juce::Label::outlineColourId));
    g.drawRect (0, 0, w, h, 1);
}

void LookAndFeel::drawListRow (int rowNumber, juce::Graphics& g, int width, int height, const juce::String& text, bool isSelected,
                               bool showCornerMark)
{
    const auto W = clampSize (width + 2);
    const auto H = clampSize (height + 2);
    fillRowBase (g, rowNumber, W, H, isSelected);

    // A strip of 2.5 percent along the right edge, in the scroll bar's background colour. For a
    // row 200 wide, W is 202 and the strip 5, running from 196 to 201, where the base fill ends.
    const auto stripe = juce::jmin (W, (int)((float)W * 0.025f));
    g.setColour (findColour (juce::ScrollBar::backgroundColourId));
    g.fillRect (W - stripe - 1, -1, stripe, H);
    const auto innerWidth = W - stripe;

    g.setColour (findColour (juce::ListBox::textColourId));
    g.setFont (getTextFont());
    g.drawText (text,
                juce::Rectangle<float> ((float)juce::roundToInt ((float)width * textIndent), 0.0f,
                                        (float)juce::roundToInt ((float)width * (1.0f - textIndent)),
                                        (float)juce::jmax (0, height)),
                juce::Justification::centredLeft, true);

    if (showCornerMark)
    {
        // The mark is a right-angled triangle in the bottom right corner, left of the stripe. It
        // is half the row high, and as wide as a tenth of the inner width or half the row height,
        // whichever is less. With an inner width of 197 and H 32, both sides are 16.
        const auto b = juce::jmin (H, (int)((float)H * 0.5f));
        const auto a = juce::jmin (innerWidth, juce::jmin ((int)((float)innerWidth * 0.1f), (int)((float)H * 0.5f)));
        juce::Path mark;
        mark.addTriangle ((float)(innerWidth - 1), (float)(H - 1), (float)(innerWidth - 1 - a), (float)(H - 1),
                          (float)(innerWidth - 1), (float)(H - 1 - b));
        g.setColour (getAccentColour());
        g.fillPath (mark);
    }
}

void LookAndFeel::drawProgramChangeRow (int rowNumber, juce::Graphics& g, int width, int height, const juce::String& label,
                                        const juce::String& slotName, bool isSelected)
{
    const auto W = clampSize (width + 2);
    const auto H = clampSize (height + 2);
    const auto base = (rowNumber % 2 != 0) ? getBackgroundColour() : getPanelColour();
    // The label text itself marks the slot as empty, so this string has to match the one the
    // caller passes, including its capital letter.
    const auto isEmptySlot = label == "Empty";
    auto labelColour = findColour (juce::ListBox::textColourId);

    if (isEmptySlot)
        labelColour = labelColour.darker (0.4f);

    g.setColour (isSelected ? base.brighter (0.75f) : base);
    g.fillRect (-1, -1, W, H);

    // An empty slot's label is darkened a second time on a selected row, whose base is lighter.
    if (isSelected && isEmptySlot)
        labelColour = labelColour.darker (0.4f);

    const auto font = getTextFont();
    g.setFont (font);
    const auto slotWidth = (int)std::ceil (font.getStringWidthFloat (slotName));
    const auto left = juce::roundToInt ((float)width * textIndent);
    g.setColour (labelColour);
    // The label gives up 1.2 times the slot name's width, so a long slot name leaves it less room.
    // With a name 30 wide it loses 36 pixels. The label may be squeezed to fit the one line.
    g.drawFittedText (label, left, 0, clampSize (juce::roundToInt ((float)width * (1.0f - textIndent) - (float)slotWidth * 1.2f)),
                      clampSize (height), juce::Justification::centredLeft, 1, 0.0f);
    // Back to the normal text colour, so the darkening of an empty slot touches the label alone.
    g.setColour (findColour (juce::ListBox::textColourId));
    g.drawText (slotName,
                juce::Rectangle<float> ((float)left, 0.0f,
                                        (float)clampSize (juce::roundToInt ((float)width * (1.0f - 2.0f * textIndent))),
                                        (float)clampSize (height)),
                juce::Justification::centredRight, true);
}

// Tints the whole area, not just its edge. An alpha of 0x40 is about a quarter, so whatever was
// painted before shows through; call it after the content it should mark. The fill reaches one
// pixel beyond the area on each side.
void LookAndFeel::drawSelectionOutline (juce::Graphics& g, bool show, juce::Rectangle<int> area)
{
    if (!show)
        return;

    g.setColour (getAccentColour().withAlpha ((juce::uint8)0x40));
    g.fillRect (area.getX() - 1, area.getY() - 1, clampSize (area.getWidth() + 2), clampSize (area.getHeight() + 2));
}

// The text is laid out from textWidth, separately from the row's width, so a caller can keep text
// clear of other things in the row without narrowing the body.
void LookAndFeel::drawPatchRow (int rowNumber, juce::Graphics& g, int width, int height, int textWidth, const juce::String& text,
                                bool isSelected)
{
    const auto W = (float)clampSize (width + 2);
    const auto H = (float)clampSize (height + 2);
    const auto even = rowNumber % 2 == 0;
    const auto base = even ? getPanelColour() : getBackgroundColour();
    // The share of the base colour in the gradient's light corner: even rows start with 30 percent
    // white, odd rows with 10 percent, and both fade to the plain base at the opposite corner.
    const auto mix = even ? 0.7f : 0.9f;
    const auto body = juce::Rectangle<float> (-1.0f, 0.05f * H, 0.975f * W, 0.9f * H);

    g.setGradientFill ({juce::Colours::white.interpolatedWith (base, mix), 0.0f, 0.0f, base, (float)width, (float)height, false});
    g.fillRoundedRectangle (body, getCornerSize());

    if (isSelected)
    {
        // Opaque white over the same shape hides the gradient, which is why the text of a selected
        // row turns black below.
        g.setColour (juce::Colours::white);
        g.fillRoundedRectangle (body, getCornerSize());
    }

    g.setColour (findColour (juce::ScrollBar::backgroundColourId));
    g.fillRect ((float)(int)(W * 0.975f), -1.0f, (float)(int)(W * 0.025f), H);

    g.setColour (isSelected ? juce::Colour (0xff000000) : findColour (juce::ListBox::textColourId));
    g.setFont (getTextFont());
    g.drawText (text,
                juce::Rectangle<float> ((float)juce::roundToInt ((float)textWidth * textIndent), 0.0f,
                                        (float)clampSize (juce::roundToInt ((float)textWidth * (1.0f - textIndent))),
                                        (float)clampSize (height)),
                juce::Justification::centredLeft, true);
}

// Draws text alone and leaves the background to others. The selected colour is black, which suits
// the white body that drawPatchRow gives a selected row. A fifth of the width stays free on the
// right.
void LookAndFeel::drawPatchRowComponent (juce::Graphics& g, int width, int height, bool drawText, bool isSelected,
                                         const juce::String& text, juce::Rectangle<int>)
{
    g.setColour (isSelected ? juce::Colour (0xff000000) : findColour (juce::ListBox::textColourId));

    if (!drawText)
        return;

    g.setFont (getTextFont());
    g.drawFittedText (text, juce::roundToInt ((float)width * textIndent), 0,
                      clampSize (juce::roundToInt ((float)width * (1.0f - textIndent - 0.2f))), clampSize (height),
                      juce::Justification::centredLeft, 1, 0.0f);
}

// Shows a text of up to two parts, divided at the first '|'. The second part keeps the '|' as its
// first character, and without one the whole text goes to the left. A missing entry turns both
// parts red.
void LookAndFeel::drawDirectoryRow (int rowNumber, juce::Graphics& g, int width, int height, const juce::String& text,
                                    bool isSelected, bool isMissing)
{
    const auto W = clampSize (width + 2);
    const auto H = clampSize (height + 2);
    fillRowBase (g, rowNumber, W, H, isSelected);
    g.setColour (findColour (juce::ScrollBar::backgroundColourId));
    g.fillRect ((int)((float)W * 0.975f), -1, (int)((float)W * 0.025f), H);

    const auto font = getTextFont();
    g.setFont (font);
    g.setColour (isMissing ? juce::Colour (0xffff0000) : findColour (juce::ListBox::textColourId));

    // The text starts 30 pixels in from the base's left edge. Capping the margin at W keeps the
    // remaining width from going negative in a very narrow row.
    const auto margin = juce::jmin (W, 30);
    const auto x0 = margin - 1;
    const auto rest = W - margin;
    const auto split = text.indexOfChar ('|');
    const auto leftText = split < 0 ? text : text.substring (0, split);
    const auto rightText = split < 0 ? juce::String() : text.substring (split);
    // The left part takes its own text width, but at least an eighth and at most all of the rest.
    // For W 202 the rest is 172, so even a very short name reserves 21 pixels.
    const auto leftWidth =
        juce::jmin (rest, juce::jmax ((int)std::ceil (font.getStringWidthFloat (leftText)), (int)((float)rest * 0.125f)));
    g.drawText (leftText, x0, -1, leftWidth, H, juce::Justification::centredLeft, true);
    // The gap shrinks before the right part's width could drop below zero. With a rest of 172 and
    // a left part of 40, the right part starts at 89 and is 112 wide.
    const auto gap = juce::jmin (rest - leftWidth, 20);
    g.drawText (rightText, x0 + leftWidth + gap, -1, clampSize (rest - leftWidth - gap), H, juce::Justification::centredLeft,
                true);
}

// Paints the bar's background, then the placeholder and the character counter if wanted. Whether
// the placeholder shows is the caller's decision; the editor's content is not checked here. A
// maxLength of zero or less means no counter.
void LookAndFeel::drawTextBar (juce::Graphics& g, juce::TextEditor& editor, juce::Rectangle<int> bounds, bool showPlaceholder,
                               const juce::String& placeholder, int maxLength)
{
    const auto inner = bounds.reduced (TextBar::inset);
    g.setColour (findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), getCornerSize());
    // This half-transparent white serves both the placeholder and the counter, so a colour change
    // between them would alter the counter.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x80));

    // the placeholder stands where the first line of text goes, in the text's font
    if (showPlaceholder)
    {
        const auto font = editor.getFont();
        const auto text = editor.getBorder().subtractedFrom (bounds);
        const juce::Rectangle<int> line (text.getX() + editor.getLeftIndent() - TextBar::inset, text.getY() + editor.getTopIndent(),
                                         text.getWidth() - editor.getLeftIndent() + TextBar::inset, juce::roundToInt (font.getHeight()));
        g.setFont (font);
        g.drawText (placeholder, line, editor.getJustificationType().getOnlyHorizontalFlags() | juce::Justification::verticallyCentred, true);
    }

    // the counter sits in the bottom left corner, below the lines the bar leaves it
    if (maxLength > 0)
    {
        const auto counterHeight = juce::jmin (TextBar::getCounterHeight (editor.getHeight(), getTextFont().getHeight()), inner.getHeight());
        g.setFont (getTextFont().withHeight ((float) counterHeight));
        // The counter is limited to the left quarter of the inner width and is cut off without
        // dots if it does not fit.
        const juce::Rectangle<int> counter (inner.getX(), inner.getBottom() - counterHeight,
                                            juce::jmin (juce::roundToInt ((float)inner.getWidth() * 0.25f), inner.getWidth()),
                                            counterHeight);
        g.drawText (juce::String (editor.getTotalNumChars()) + "/" + juce::String (maxLength), counter,
                    juce::Justification::topLeft, false);
    }
}

// The font takes 80 percent of buttonHeight times the scale, but no more than the button's real
// height. For a button 30 high at scale 1.5, 24 becomes 36 and is capped at 30.
juce::Font LookAndFeel::getScaledButtonFont (juce::TextButton& button, int buttonHeight) const
{
    auto font = getHeaderFont();
    font.setHeight (juce::jmin ((float)button.getHeight(), (float)juce::roundToInt ((float)buttonHeight * 0.8f) * scale));
    return font;
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    return getScaledButtonFont (button, buttonHeight);
}

// Paints the thumb alone, without a track. Its start and size are used as y and height, which is
// the layout of a vertical bar.
void LookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int, int width, int, bool,
                                 int thumbStartPosition, int thumbSize, bool isMouseOver, bool)
{
    auto colour = bar.findColour (juce::ScrollBar::thumbColourId);

    if (isMouseOver)
        colour = colour.brighter (0.25f);

    g.setColour (colour);
    g.fillRoundedRectangle (
        juce::Rectangle<int> (x + 1, thumbStartPosition + 1, clampSize (width - 2), clampSize (thumbSize - 2)).toFloat(), 8.0f);
}

// The background colour JUCE passes in is ignored, so the button colour ids do not change how a
// button's body looks; the panel colour does.
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool isHighlighted,
                                        bool isDown)
{
    drawButtonPanel (g, button, isHighlighted, isDown);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown)
{
    const auto on = button.getToggleState();
    drawButtonBackground (g, button,
                          button.findColour (on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId),
                          isHighlighted, isDown);

    if (!on)
        return;

    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const auto x = juce::roundToInt ((float)w * 0.25f);
    const auto y = juce::roundToInt ((float)h * 0.25f);
    // The height given here does not matter, since the shape is stretched to the middle half of
    // the button next, without keeping its proportions. A button 40 by 20 gets a tick 20 by 10.
    auto tick = getTickShape (0.75f);
    tick.applyTransform (tick.getTransformToScaleToFit (
        juce::Rectangle<int> (x, y, clampSize (w - 2 * x), clampSize (h - 2 * y)).toFloat(), false));
    g.setColour (button.findColour (juce::ToggleButton::tickColourId));
    g.fillPath (tick);
}
void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                     bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                     const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                     const juce::Colour* itemTextColour)
{
    if (isSeparator)
    {
        drawPopupMenuSeparator (g, area);
        return;
    }

    const auto itemColour = itemTextColour != nullptr ? *itemTextColour : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (itemColour);
    }

    // setOpacity alters the colour in force, so it has to follow the setColour calls above; placed
    // before them, it would be overwritten.
    if (!isActive)
        g.setOpacity (0.3f);

    const auto side = juce::jmin (r.getWidth(), r.getHeight());
    // The icon sits in a square at the left end, as wide as the item is high. An item 30 high has
    // k 12, which leaves 6 by 6 pixels for the icon or the dot. An icon takes precedence over the
    // tick.
    const auto k = juce::roundToInt ((float)r.getHeight() / 2.5f);
    const juce::Rectangle<int> iconArea (r.getX() + k, r.getY() + k, clampSize (side - 2 * k), clampSize (r.getHeight() - 2 * k));

    if (icon != nullptr)
        icon->drawWithin (g, iconArea.toFloat(), juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
    else if (isTicked)
    {
        g.setColour (getAccentColour());
        g.fillEllipse (iconArea.toFloat());
    }

    // The square is cut off whether or not it holds anything, so the texts of items of equal
    // height line up.
    r.removeFromLeft (side);

    // The arrow, the text and the shortcut as the toolkit draws them; the text keeps its own colour.
    drawPopupMenuText (g, r, hasSubMenu, itemColour, text, shortcutKeyText);
}

// The start and end angles JUCE passes in are ignored, so a slider's rotary parameters do not
// change the drawing. The track uses the rectangle passed in and the discs the component's own
// size, so they share a centre when that rectangle fills the slider.
void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float, float,
                                    juce::Slider& slider)
{
    // Fixed angles, clockwise from 12 o'clock: -135 to +135 degrees.
    const auto start = juce::degreesToRadians (-135.0f);
    const auto end = juce::degreesToRadians (135.0f);
    // A position of 0.5 gives 0 degrees, straight up; 0 and 1 give the two ends of the track.
    const auto value = start + sliderPos * (end - start);
    const auto cx = (float)x + (float)(width / 2);
    const auto cy = (float)y + (float)(height / 2);
    // The track stays 12 pixels inside the rectangle: a width of 120 gives a radius of 48.
    const auto rx = (float)(width / 2 - 12);
    const auto ry = (float)(height / 2 - 12);
    const auto panel = getPanelColour();

    juce::Path track;
    track.addCentredArc (cx, cy, rx, ry, 0.0f, start, end, true);
    g.setColour (panel.withBrightness (0.28f));
    g.strokePath (track, juce::PathStrokeType (2.0f));

    juce::Path arc;
    arc.addCentredArc (cx, cy, rx, ry, 0.0f, start, value, true);
    g.setColour (getAccentColour());
    g.strokePath (arc, juce::PathStrokeType (2.0f));

    const auto W = slider.getWidth();
    const auto H = slider.getHeight();
    const juce::Rectangle<int> outer (20, 20, clampSize (W - 40), clampSize (H - 40));
    g.setColour (panel.withBrightness (0.18f));
    g.fillEllipse (outer.toFloat());
    g.setColour (juce::Colours::black);
    g.drawEllipse (outer.toFloat(), 2.0f);

    const juce::Rectangle<int> inner (35, 35, clampSize (W - 70), clampSize (H - 70));
    g.setGradientFill ({panel.withBrightness (0.28f), 35.0f, 35.0f, panel.withBrightness (0.22f), 35.0f,
                        35.0f + (float)inner.getHeight(), false});
    g.fillEllipse (inner.toFloat());
    g.setColour (juce::Colours::black);
    g.drawEllipse (inner.toFloat(), 2.0f);

    // Puts the dot midway between the rims of the two discs. At a width of 120 their radii are 40
    // and 25, and the distance is 32.5. The angle is the same value that ends the accent arc, so
    // dot and arc move together.
    const auto distance = (float)width / 2.0f - 27.5f;
    const auto dot = juce::Point<float> (cx, cy).getPointOnCircumference (distance, value);
    g.setColour (getAccentColour());
    g.fillEllipse (dot.x - 4.0f, dot.y - 4.0f, 8.0f, 8.0f);
}
} // namespace halvane::ptb
