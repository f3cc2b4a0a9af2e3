/*
 * Paints header-style widgets as flat strips: buttons without a fill, rotary sliders as a whole
 * number beside two arrows, and menu rows with a square slot for icon or tick. The constructor
 * fills the colour table, and the slider and menu painting read it back through findColour, so a
 * colour changed there reaches both. Fonts come from makeFont, with button, label and slider text
 * scaled to the widget's height. Menu separators and the text part of a row are handed to helpers
 * inherited from GlobalLookAndFeel.
 */
#include "HV_Shared_Lib/gui/HeaderComponent_LookAndFeel.h"

#include "HV_Shared_Lib/gui/FontRegistry.h"
#include "HV_Shared_Lib/gui/Palette.h"

namespace halvane::gui
{
HeaderComponent_LookAndFeel::HeaderComponent_LookAndFeel()
{
    // The scheme has to come first: setting it rewrites the look-and-feel's standard colour IDs,
    // so the single setColour calls below would be lost if they ran earlier.
    setColourScheme ({Palette::headerBackground, Palette::headerBackground, Palette::headerBackground, Palette::headerText,
                      Palette::headerText, Palette::headerBackground, Palette::headerText, Palette::headerText,
                      Palette::headerText});

    setColour (juce::Slider::thumbColourId, Palette::headerText);
    setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentWhite);
    setColour (juce::Slider::textBoxTextColourId, Palette::headerText);
    setColour (juce::ComboBox::backgroundColourId, Palette::headerBackground.darker (0.1f));
    setColour (juce::PopupMenu::backgroundColourId, Palette::headerBackground.darker (0.1f));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::headerBackground.brighter (0.1f));
}

void HeaderComponent_LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                        bool highlighted, bool down)
{
    // An idle button paints no background at all, so the strip behind it shows through. Hover,
    // press and the toggled state share one outline.
    if (!highlighted && !down && !button.getToggleState())
        return;

    g.setColour (Palette::white);
    // The outline sits 3 pixels inside the button, so a 40 x 20 button gets a 34 x 14 frame. The
    // jmax keeps the size at zero for buttons narrower or lower than 6 pixels.
    g.drawRect (3, 3, juce::jmax (0, button.getWidth() - 6), juce::jmax (0, button.getHeight() - 6), 1);
}

juce::Font HeaderComponent_LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return makeFont ("Sintony", 0.8f * (float)buttonHeight);
}

juce::Font HeaderComponent_LookAndFeel::getLabelFont (juce::Label& label)
{
    return makeFont ("Sintony", 0.65f * (float)label.getHeight());
}

juce::Font HeaderComponent_LookAndFeel::getPopupMenuFont()
{
    return makeFont ("Sintony", 25.0f);
}

// The position and angle arguments are ignored: the layout comes from the slider's own size, and
// the number from its value. The colour is looked up in this look-and-feel, not in the slider.
void HeaderComponent_LookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int height, float, float, float,
                                                    juce::Slider& slider)
{
    const auto colour = findColour (juce::Slider::thumbColourId);
    const auto w = slider.getWidth(), h = slider.getHeight();
    // The right-hand 20 pixels belong to the arrows. They stay reserved when the slider is
    // disabled and no arrows are drawn, so the number doesn't shift.
    const auto d = juce::jmin (w, 20);
    g.setColour (colour);

    if (slider.isEnabled())
    {
        // For an 80 x 24 slider the column becomes x 65, y 8, 10 x 8. Its halves, less 1 pixel at
        // top and bottom, give arrows at y 9 to 11 and y 13 to 15. The jmin limits keep small
        // sliders from producing negative sizes.
        auto column = juce::Rectangle<int> (w - d, 0, d, h).reduced (juce::jmin (5, d / 2), juce::jmin (8, h / 2));
        auto upper = column.removeFromTop (column.getHeight() / 2).reduced (0, juce::jmin (1, column.getHeight() / 2));
        auto lower = column.reduced (0, juce::jmin (1, column.getHeight() / 2));

        juce::Path arrows;
        const auto u = upper.toFloat(), l = lower.toFloat();
        arrows.addTriangle (u.getX(), u.getBottom(), u.getRight(), u.getBottom(), u.getCentreX(), u.getY());
        arrows.addTriangle (l.getX(), l.getY(), l.getRight(), l.getY(), l.getCentreX(), l.getBottom());
        g.fillPath (arrows);
    }

    // The cast drops the fraction towards zero, so 3.7 shows as 3 and -3.7 as -3.
    const auto text = juce::String ((juce::int64)slider.getValue());
    const auto font = makeFont ("Sintony", 0.8f * (float)height);
    g.setFont (font);
    // The box is as wide as the text, rounded up, and ends where the arrow column starts. Longer
    // text is limited to the remaining width and drawn with an ellipsis.
    const auto textWidth = juce::jmin (w - d, juce::roundToInt (std::ceil (font.getStringWidthFloat (text))));
    g.drawText (text, w - d - textWidth, 0, textWidth, h, juce::Justification::centredLeft, true);
}

void HeaderComponent_LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                     const juce::String& text, const juce::String& shortcutKeyText,
                                                     const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        drawPopupMenuSeparator (g, area);
        return;
    }

    auto r = area.reduced (juce::jmin (1, area.getWidth() / 2), juce::jmin (1, area.getHeight() / 2));
    // The slot is a square at the row's left end, shrunk around its centre. In a 200 x 27 row, r
    // is 198 x 25, the square is 25 x 25 and loses 10 on each side, which leaves 5 x 5. The text
    // then starts 25 pixels further right, with or without an icon.
    auto slot = juce::Rectangle<int> (r.getX(), r.getY(), juce::jmin (r.getWidth(), r.getHeight()),
                                      juce::jmin (r.getWidth(), r.getHeight()));
    slot = slot.reduced (juce::jmin (slot.getWidth() / 2, (int)((float)r.getHeight() / 2.5f)));
    r.removeFromLeft (juce::jmin (r.getWidth(), r.getHeight()));

    if (icon != nullptr)
        icon->drawWithin (g, slot.toFloat(), juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        // The inset is worked out again from area because r has already lost the slot, and the
        // highlight must span the full row.
        g.fillRect (area.reduced (juce::jmin (1, area.getWidth() / 2), juce::jmin (1, area.getHeight() / 2)));
    }

    if (isTicked)
    {
        // Drawn after the highlight, so the tick stays visible on a highlighted row.
        g.setColour (juce::Colours::orange);
        g.fillRect (slot);
    }

    auto colour = findColour (juce::PopupMenu::textColourId);
    // An item's own colour wins over both the highlight and the inactive state; dimming applies
    // only to an inactive row that has no colour of its own and isn't highlighted.
    if (textColour != nullptr)
        colour = *textColour;
    else if (isHighlighted)
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    else if (!isActive)
        colour = colour.withAlpha (0.2f);

    drawPopupMenuText (g, r, hasSubMenu, colour, text, shortcutKeyText);
}
} // namespace halvane::gui
