/*
 * Paints menus, tips, text boxes and title bars from one palette, which the constructor stores
 * under colour ids for the drawing code to look up. Tooltips and popup menus share one frame, and
 * the tip height sets the scale for menu rows and tip text. Measuring and drawing work in pairs,
 * for menu items as for tooltips, so a change to padding or font size in one half has to be
 * matched in the other, or text is squeezed or cut.
 */
#include "lookandfeel/Global.h"

#include "components/Dropdown.h"
#include "components/EditableLabel.h"

#include "HV_Shared_Lib/gui/FontRegistry.h"
#include "HV_Shared_Lib/gui/GlobalLookAndFeel.h"
#include "lookandfeel/Colours.h"
#include "lookandfeel/Fonts.h"

namespace osmira::lookandfeel
{
Global::Global()
{
    // Registered first, so the typeface lookup below finds the embedded faces from the first font
    // request on.
    registerEmbeddedFonts();

    // Has to come before the setColour calls: setting a scheme makes LookAndFeel_V4 reassign its
    // default colour ids, which would overwrite the choices below.
    setColourScheme ({colours::background, colours::background, colours::background, colours::backgroundBright,
                      juce::Colours::white, colours::background, juce::Colours::black, colours::backgroundBright,
                      juce::Colours::black});

    setColour (juce::Slider::thumbColourId, colours::foreground);
    setColour (juce::Slider::backgroundColourId, juce::Colours::black);
    setColour (juce::Slider::trackColourId, juce::Colours::black);
    setColour (juce::Slider::rotarySliderFillColourId, colours::foreground);
    setColour (juce::Slider::rotarySliderOutlineColourId, colours::darkGrey);
    setColour (juce::Slider::textBoxTextColourId, colours::backgroundBright);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxHighlightColourId, colours::backgroundBright.withAlpha ((juce::uint8)64));
    setColour (juce::Slider::textBoxOutlineColourId, colours::backgroundBright);
    setColour (juce::TextButton::buttonColourId, colours::background);
    setColour (juce::TextButton::textColourOnId, colours::foreground);
    setColour (juce::TextButton::textColourOffId, colours::foreground);
    setColour (juce::TooltipWindow::backgroundColourId, colours::background);
    setColour (juce::TooltipWindow::outlineColourId, colours::foreground);
    setColour (juce::TooltipWindow::textColourId, colours::foreground);
    // The menu background is left non-opaque so that JUCE can give the popup a see-through window,
    // and the corners outside the rounded frame don't show as a filled rectangle.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentWhite);
    setColour (juce::PopupMenu::textColourId, colours::foreground);
    setColour (juce::PopupMenu::highlightedTextColourId, colours::foreground);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, colours::background.brighter (0.75f));
    setColour (juce::PopupMenu::headerTextColourId, colours::foreground);
}

// Registered faces win over installed ones; a font whose name the registry doesn't know falls
// through to the standard JUCE lookup.
juce::Typeface::Ptr Global::getTypefaceForFont (const juce::Font& font)
{
    if (auto registered = halvane::gui::FontRegistry::getInstance()->findTypefaceFor (font))
        return registered;

    return LookAndFeel_V4::getTypefaceForFont (font);
}

void Global::drawTipBackground (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The outline is 3 pixels wide and centred on its path, so an inset of 1.5 keeps it inside the
    // area. The inset is capped at half of each side: an area 2 wide is reduced by 1 and ends at
    // zero width, not below it.
    const auto r = area.reduced (juce::jmin (1.5f, area.getWidth() / 2.0f), juce::jmin (1.5f, area.getHeight() / 2.0f));
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (r, 16.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (r, 16.0f, 3.0f);
}

void Global::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    drawTipBackground (g, {0.0f, 0.0f, (float)width, (float)height});
}

void Global::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth,
                                        int& idealHeight)
{
    if (isSeparator)
    {
        // Separators are a tenth of the standard row height, so 30 gives 3; with no standard
        // height they are 10 high.
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 10 : 10;
        return;
    }

    auto font = getPopupMenuFont();
    // Half the tip height of 46 gives a 23 pixel font. If the menu sets a standard row height, the
    // font is capped at that height divided by 1.3: for 26 it drops to 20.
    font.setHeight ((float)juce::roundToInt ((float)getTipHeight() * 0.5f));

    if (standardMenuItemHeight > 0 && font.getHeight() > (float)standardMenuItemHeight / 1.3f)
        font.setHeight ((float)standardMenuItemHeight / 1.3f);

    // Rows take the tip height whatever standard height was passed in. The width adds two row
    // heights, 92 pixels, to the text: one covers the square mark cell on the left, the other
    // leaves room for the side insets and a submenu arrow.
    idealHeight = getTipHeight();
    idealWidth = (int)std::ceil (font.getStringWidthFloat (text)) + 2 * idealHeight;
}

void Global::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour)
{
    auto r = area.reduced (juce::jmin (2, area.getWidth() / 2), 0);

    if (isSeparator)
    {
        auto line = r.reduced (juce::jmin (5, r.getWidth() / 2), 0);
        // Centres a line one pixel high: in a row 5 high the offset is 2, the middle row of
        // pixels. The jmin calls keep the line from growing taller than a row of zero height.
        const auto top = juce::jmin (r.getHeight(), juce::roundToInt ((float)r.getHeight() * 0.5f - 0.5f));
        line = line.withY (r.getY() + top).withHeight (juce::jmin (1, r.getHeight()));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8)76));
        g.fillRect (line);
        return;
    }

    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

    // Tested before the highlight, so an inactive item under the mouse gets no highlight box, only
    // its text colour at half opacity.
    if (!isActive)
    {
        colour = colour.withAlpha ((juce::uint8)juce::jmin (255, juce::roundToInt (colour.getAlpha() / 2.0f)));
    }
    else if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRoundedRectangle (r.reduced (juce::jmin (6, r.getWidth() / 2), juce::jmin (6, r.getHeight() / 2)).toFloat(), 10.0f);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    auto font = getPopupMenuFont();
    font.setHeight ((float)juce::roundToInt ((float)getTipHeight() * 0.5f));
    g.setFont (font);
    g.setColour (colour);

    // The mark sits in a square cell at the left, inset by 38 percent of the row height. For a row
    // 46 high, k is 17 and the mark is 12 pixels across. The cell is removed from r whether or not
    // a mark is drawn, so the texts of plain and ticked items line up.
    const auto s = juce::jmin (r.getWidth(), r.getHeight());
    const auto k = (int)((float)r.getHeight() * 0.38f);
    const juce::Rectangle<int> mark (r.getX() + k, r.getY() + k, juce::jmax (0, s - 2 * k),
                                     juce::jmax (0, r.getHeight() - 2 * k));
    r.removeFromLeft (s);

    // An icon takes the place of the tick: an item with both shows just the icon. Its text also
    // starts half a font height further right.
    if (icon != nullptr)
    {
        icon->drawWithin (g, mark.toFloat(), juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
        r.removeFromLeft (juce::jmin (r.getWidth(), juce::roundToInt (font.getHeight() * 0.5f)));
    }
    else if (isTicked)
    {
        g.setColour (colours::layerA);
        g.fillEllipse (mark.toFloat());
        colour = juce::Colours::white;
    }

    // Set again because drawing the icon or the dot can leave another colour in the context, and a
    // ticked item has switched its text to white.
    g.setColour (colour);

    if (hasSubMenu)
    {
        // The arrow is sized from the unscaled popup font, not the 23 pixel one. Its strip is cut
        // from the right of r before the text is drawn, so a long text is fitted beside the arrow
        // and not under it.
        const auto a = 0.6f * getPopupMenuFont().getAscent();
        const auto w = juce::jmin ((int)a, r.getWidth());
        const auto x = (float)(r.getRight() - w);
        r.removeFromRight (w);
        const auto cy = (float)(r.getY() + r.getHeight() / 2);
        juce::Path arrow;
        arrow.startNewSubPath (x, cy - a / 2.0f);
        arrow.lineTo (x + 0.6f * a, cy);
        arrow.lineTo (x, cy + a / 2.0f);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    halvane::gui::drawPopupMenuShortcut (g, font, shortcutKeyText, r);
}

juce::Font Global::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // Alert buttons get at least 20 pixels of text, other buttons at most 15. A button 30 high
    // therefore uses 20 in an alert window and 15 elsewhere.
    if (dynamic_cast<juce::AlertWindow*> (button.getParentComponent()) != nullptr)
        return halvane::gui::makeFont ("Sintony", juce::jmax (0.5f * (float)buttonHeight, 20.0f));

    return juce::Font (juce::jmin (0.6f * (float)buttonHeight, 15.0f));
}

void Global::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Passing true counts focus held by a child of the editor as well. An editor can switch its
    // outline off by giving the colour id a transparent colour.
    const auto colour = editor.hasKeyboardFocus (true) ? editor.findColour (juce::TextEditor::focusedOutlineColourId)
                                                       : editor.findColour (juce::TextEditor::outlineColourId);
    if (colour.isTransparent())
        return;

    g.setColour (colour);
    // The stroke is 2.5 wide, so an inset of 1.375 leaves its outer edge an eighth of a pixel
    // inside the bounds. The size is held at zero or more for tiny editors.
    g.drawRoundedRectangle (1.375f, 1.375f, juce::jmax (0.0f, (float)width - 2.75f), juce::jmax (0.0f, (float)height - 2.75f),
                            4.0f, 2.5f);
}

// The slider takes ownership of the returned label. The general style is set first, then the
// dropdown types override parts of it.
juce::Label* Global::createSliderTextBox (juce::Slider& slider)
{
    // The product's label: a short press opens its text editor, a drag still moves the slider.
    auto* label = new components::EditableLabel();
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);
    const auto position = slider.getTextBoxPosition();
    // Text hugs the outer edge of a box beside the slider; boxes above or below it are centred.
    label->setJustificationType (position == juce::Slider::TextBoxLeft    ? juce::Justification::centredLeft
                                 : position == juce::Slider::TextBoxRight ? juce::Justification::centredRight
                                                                          : juce::Justification::centred);
    label->setFont (makeBodyFont());
    label->setColour (juce::Label::textColourId, colours::textGrey);

    // Text dropdowns show short names ("Sus4", "1", "CHORUS"); the square fields in their own fonts.
    if (const auto* dropdown = dynamic_cast<const components::Dropdown*> (&slider))
    {
        const auto type = dropdown->getDropdownType();
        // TextNarrow shares the short names but keeps the body font and grey colour set above, as
        // it has no branch below.
        label->useShortNames = type == components::Dropdown::TextSquare || type == components::Dropdown::TextNarrow
                               || type == components::Dropdown::TextSquareFx;

        if (type == components::Dropdown::TextSquare)
        {
            label->setFont (makeCaptionFont());
            label->setColour (juce::Label::textColourId, colours::layerA);
        }
        else if (type == components::Dropdown::TextSquareFx)
        {
            label->setFont (makeTitleFont());
            label->setColour (juce::Label::textColourId, colours::foreground);
        }
    }

    return label;
}

void Global::drawResizableWindowBorder (juce::Graphics& g, int, int, const juce::BorderSize<int>&, juce::ResizableWindow&)
{
    // Fills whatever is being repainted, so the border sizes aren't needed.
    g.setColour (colours::background.darker (0.25f));
    g.fillRect (g.getClipBounds());
}

void Global::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int titleSpaceX,
                                         int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft)
{
    // An empty bar has nothing to draw and would give a font of zero height.
    if (w * h == 0)
        return;

    const auto isActive = window.isActiveWindow();
    g.setColour (getCurrentColourScheme().getUIColour (ColourScheme::widgetBackground));
    g.fillAll();

    const auto font = halvane::gui::makeFont ("Sintony", (float)h * 0.75f);
    g.setFont (font);

    auto textW = (int)std::ceil (font.getStringWidthFloat (window.getName()));
    auto iconW = 0, iconH = 0;

    if (icon != nullptr)
    {
        // The icon is scaled to the font height with its proportions kept, plus 4 pixels of gap.
        // With a font height of 18, a square icon makes iconW 22.
        iconH = (int)font.getHeight();
        iconW = icon->getWidth() * iconH / icon->getHeight() + 4;
    }

    textW = juce::jmin (titleSpaceW, textW + iconW);
    // A centred title is centred on the whole bar, not on the space between the buttons, and is
    // then pushed left if it overruns that space. With w 300, a space of 200 starting at 10 and a
    // title 180 wide, it moves from 60 to 30, ending at 210.
    auto textX = drawTitleTextOnLeft ? titleSpaceX : juce::jmax (titleSpaceX, (w - textW) / 2);

    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;

    if (icon != nullptr)
    {
        g.setOpacity (isActive ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, textX, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred, false);
        textX += iconW;
        textW -= iconW;
    }

    // A text colour set on the window or on this look-and-feel wins; otherwise the scheme's
    // default is used.
    if (window.isColourSpecified (juce::DocumentWindow::textColourId) || isColourSpecified (juce::DocumentWindow::textColourId))
        g.setColour (window.findColour (juce::DocumentWindow::textColourId));
    else
        g.setColour (getCurrentColourScheme().getUIColour (ColourScheme::defaultText));

    g.drawText (window.getName(), textX, 0, textW, h, juce::Justification::centredLeft, true);
}

juce::TextLayout Global::createTipLayout (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.setWordWrap (juce::AttributedString::byWord);
    string.append (text, juce::Font ((float)getTipHeight() * 0.45f), colour);

    juce::TextLayout layout;
    // Lines wrap at 400 pixels at most and are balanced, so a long tip doesn't end in one stray
    // word.
    layout.createLayoutWithBalancedLineLengths (string, 400.0f);
    return layout;
}

juce::Rectangle<int> Global::getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                               juce::Rectangle<int> parentArea)
{
    // The colour has no effect on the measured size, so any would do here.
    const auto layout = createTipLayout (text, juce::Colours::black);
    // The added 36 and 20 are the margins of 18 and 10 on both sides that drawTooltip uses. A
    // layout of 100 by 24 would need 136 by 44 and is raised to the minimum of 160 by 46.
    const auto w = juce::jmax (160, juce::roundToInt (layout.getWidth()) + 36);
    const auto h = juce::jmax (46, juce::roundToInt (layout.getHeight()) + 20);
    // The tip opens towards the middle of the parent area: left of the pointer in the right half,
    // above it in the lower half. With the pointer at x 900 in an area 1000 wide, a tip 160 wide
    // starts at 728.
    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24;
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6;
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void Global::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    drawTipBackground (g, {0.0f, 0.0f, (float)width, (float)height});
    // Uses the margins that getTooltipBounds added, so the text wraps as it was measured.
    createTipLayout (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, juce::Rectangle<int> (18, 10, juce::jmax (0, width - 36), juce::jmax (0, height - 20)).toFloat());
}
} // namespace osmira::lookandfeel
