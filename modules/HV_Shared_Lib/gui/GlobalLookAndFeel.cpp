/*
 * Draws buttons, text editors, menus, progress bars and alerts in the palette's colours, with
 * typefaces taken from the registry before the framework is asked. A menu item passes its
 * rectangle from the icon slot to the text and on to the shortcut, each step using what the one
 * before left. The alert variants only choose the starting areas; drawAlert fills in the empty
 * ones, draws, and hands the areas back through its references.
 */
#include "HV_Shared_Lib/gui/GlobalLookAndFeel.h"

#include "HV_Shared_Lib/gui/FontRegistry.h"
#include "HV_Shared_Lib/gui/Palette.h"

namespace halvane::gui
{
namespace
{
// Turns shares of an area into whole pixels, rounding each value on its own. For an area of 400 by
// 200 at (10, 20), the shares 0.25, 0.05, 0.5 and 0.15 give x 110, y 30, width 200 and height 30.
juce::Rectangle<int> roundedArea (juce::Rectangle<int> b, float x, float y, float w, float h)
{
    const auto bw = (float)b.getWidth(), bh = (float)b.getHeight();
    return {juce::roundToInt ((float)b.getX() + x * bw), juce::roundToInt ((float)b.getY() + y * bh), juce::roundToInt (w * bw),
            juce::roundToInt (h * bh)};
}
} // namespace

GlobalLookAndFeel::GlobalLookAndFeel()
{
    // The scheme is changed in place, which does not reset the colour ids already derived from it;
    // only drawing that reads the scheme itself sees the new colour.
    getCurrentColourScheme().setUIColour (ColourScheme::widgetBackground, windowColour);

    setColour (juce::ComboBox::backgroundColourId, Palette::background);
    setColour (juce::ComboBox::buttonColourId, Palette::background);
    setColour (juce::ListBox::backgroundColourId, Palette::background);
    setColour (juce::PopupMenu::backgroundColourId, Palette::background.brighter (0.03f));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::background.brighter (0.3f));
    setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (juce::PopupMenu::headerTextColourId, juce::Colours::white);
    setColour (juce::TextButton::textColourOnId, Palette::white);
    setColour (juce::TextButton::textColourOffId, Palette::white);
    setColour (juce::TextButton::buttonColourId, Palette::background.brighter (0.03f));
    setColour (juce::ScrollBar::thumbColourId, Palette::accent);
    setColour (juce::ProgressBar::backgroundColourId, Palette::background);
    setColour (juce::ProgressBar::foregroundColourId, Palette::accent);
}

juce::Typeface::Ptr GlobalLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // The bold flag is part of the lookup, so a bold font of a family registered only as regular
    // is resolved by the framework.
    if (auto registered = FontRegistry::getInstance()->findTypefaceFor (font))
        return registered;

    return LookAndFeel_V4::getTypefaceForFont (font);
}

juce::Font GlobalLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return makeFont ("Oswald", 0.5f * (float)buttonHeight);
}

juce::Font GlobalLookAndFeel::getLabelFont (juce::Label& label)
{
    // The label's own font is not consulted; its height alone decides, so a label 30 high gets a
    // font of 12.
    return makeFont ("Oswald", 0.4f * (float)label.getHeight());
}

juce::Font GlobalLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return makeFont ("Oswald", (float)box.getHeight());
}

juce::Font GlobalLookAndFeel::getPopupMenuFont()
{
    return getSintonyFont();
}

void GlobalLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted,
                                              bool down)
{
    const auto w = (float)button.getWidth(), h = (float)button.getHeight();
    // The frame is e / 2 wide and at least 2: a button 100 wide gives e = 4 and a frame of 2, one
    // 400 wide gives e = 8 and a frame of 4.
    const auto e = juce::jmax (4.0f, 0.02f * w);

    g.setColour (Palette::accent);
    // The frame is not stroked: it is the part of this accent fill that the smaller inner fill
    // leaves visible.
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, e / 2.0f);

    auto inner = Palette::background.darker (0.4f);
    // Pressed is tested first because the framework reports a pressed button as highlighted too.
    if (down)
        inner = Palette::background.withBrightness (0.1f);
    else if (highlighted)
        inner = Palette::background.withBrightness (0.2f);

    g.setColour (inner);
    g.fillRoundedRectangle (e / 2.0f, e / 2.0f, w - e, h - e, e);
}

void GlobalLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const auto w = (float)width;
    g.setColour (Palette::accent);
    g.fillRoundedRectangle (0.0f, 0.0f, (float)editor.getWidth(), (float)editor.getHeight(), 0.005f * w);
    g.setColour (Palette::background.darker (0.4f));
    // An editor 200 wide shows an accent rim of 1 pixel: the inner fill starts at (1, 1) and is
    // 198 wide and 2 less than the height.
    g.fillRoundedRectangle (0.005f * w, 0.005f * w, w - 0.01f * w, (float)height - 0.01f * w, 0.01f * w);
}

void GlobalLookAndFeel::drawPopupMenuSeparator (juce::Graphics& g, const juce::Rectangle<int>& area)
{
    // The inset is at most half the width, so a very narrow area does not end up with a negative
    // width.
    const auto r = area.reduced (juce::jmin (5, area.getWidth() / 2), 0);
    const auto h = juce::jmax (area.getHeight(), 0);
    // In an area 10 high the dark line lies in row 4 and the light one in row 5.
    const auto l = juce::jmin (h, h / 2 - 1);

    g.setColour (juce::Colour (0x33000000));
    g.fillRect (r.getX(), r.getY() + l, r.getWidth(), 1);

    // False only for an area without height, which gets no light line.
    if (l + 1 < area.getHeight())
    {
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (r.getX(), r.getY() + l + 1, r.getWidth(), 1);
    }
}

void GlobalLookAndFeel::drawPopupMenuText (juce::Graphics& g, juce::Rectangle<int> r, bool hasSubMenu, juce::Colour textColour,
                                           const juce::String& text, const juce::String& shortcutKeyText)
{
    auto font = getPopupMenuFont();
    // The text takes at most the row's height divided by 1.3: a row 26 high limits the font to 20,
    // and a smaller font stays as it is.
    const auto maxHeight = (float)r.getHeight() / 1.3f;
    if (font.getHeight() > maxHeight)
        font.setHeight (maxHeight);
    g.setFont (font);

    if (hasSubMenu)
    {
        // Measured on a fresh menu font, not the one shortened above, so the arrow keeps its size
        // in a low row.
        const auto a = 0.6f * getPopupMenuFont().getAscent();
        const auto arrow = r.removeFromRight ((int)a);
        const auto x = (float)arrow.getX();
        const auto m = (float)(r.getY() + r.getHeight() / 2);
        juce::Path triangle;
        triangle.addTriangle (x, m - a / 2.0f, x, m + a / 2.0f, x + 0.6f * a, m);
        // Filled before textColour is set, so the arrow takes whatever colour the context has on
        // entry.
        g.fillPath (triangle);
    }

    r.removeFromRight (3);
    g.setColour (textColour);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    drawPopupMenuShortcut (g, font, shortcutKeyText, r);
}

// Draws at three quarters of the item's font height, 15 for a font of 20. The smaller font stays
// set on the context, so the item's text has to be drawn before this call.
void drawPopupMenuShortcut (juce::Graphics& g, const juce::Font& itemFont, const juce::String& shortcutKeyText,
                            juce::Rectangle<int> area)
{
    if (shortcutKeyText.isEmpty())
        return;

    auto small = itemFont;
    small.setHeight (itemFont.getHeight() * 0.75f);
    small.setHorizontalScale (0.95f);
    g.setFont (small);
    g.drawText (shortcutKeyText, area, juce::Justification::centredRight, true);
}

void GlobalLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                           const juce::Colour* textColour)
{
    if (isSeparator)
    {
        drawPopupMenuSeparator (g, area);
        return;
    }

    // A colour given with the item takes precedence over the menu's general text colour.
    const auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (juce::jmin (1, area.getWidth() / 2), juce::jmin (1, area.getHeight() / 2));

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (colour);
    }

    // The whole item, mark and text alike, at 0.3 (a plain opacity would be undone by the next colour).
    if (!isActive)
        g.beginTransparencyLayer (0.3f);

    // The slot is as wide as the row is high and is taken off even when there is neither icon nor
    // mark, so the texts of plain and ticked items line up.
    auto slot = r.removeFromLeft (juce::jmin (r.getWidth(), r.getHeight()));
    // In a row 20 high the slot shrinks by 8 on each side, leaving a mark of 4 by 4. The limit of
    // half the width keeps a narrow slot from turning negative.
    slot = slot.reduced (juce::jmin (slot.getWidth() / 2, juce::roundToInt ((float)r.getHeight() / 2.5f)));

    if (icon != nullptr)
    {
        // Larger icons are scaled down to the slot, while smaller ones keep their size.
        icon->drawWithin (g, slot.toFloat(), juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
    }
    else if (isTicked)
    {
        g.setColour (Palette::accent);
        g.fillRect (slot);
    }

    drawPopupMenuText (g, r, hasSubMenu, colour, text, shortcutKeyText);

    // The layer has to be closed under the same condition that opened it, and only after the text,
    // or the text would not be dimmed with the rest.
    if (!isActive)
        g.endTransparencyLayer();
}

void GlobalLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                                         const juce::String& textToShow)
{
    // A square bar is left to the framework's own drawing; everything below assumes a long pill.
    if (width == height)
    {
        LookAndFeel_V4::drawProgressBar (g, bar, width, height, progress, textToShow);
        return;
    }

    const auto bg = bar.findColour (juce::ProgressBar::backgroundColourId);
    const auto fg = bar.findColour (juce::ProgressBar::foregroundColourId);
    const auto t = 0.05f * (float)height;
    const auto w = (float)bar.getWidth(), h = (float)bar.getHeight();

    g.setColour (bg);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, h / 2.0f);

    g.setColour (fg);
    // A stroke lies half on each side of its path, so an inset and thickness of t cover the band
    // from t / 2 to 1.5 t. At a height of 40, t is 2 and the outline lies 1 to 3 pixels from the
    // edge.
    g.drawRoundedRectangle (t, t, juce::jmax (0.0f, w - 2.0f * t), juce::jmax (0.0f, h - 2.0f * t), h / 2.0f, t);

    {
        // The clip holds a short fill within the pill's round ends and cuts off progress beyond 1;
        // the saved state lifts it again before the text is drawn.
        const juce::Graphics::ScopedSaveState state (g);
        juce::Path pill;
        pill.addRoundedRectangle (0.0f, 0.0f, w, h, h / 2.0f);
        g.reduceClipRegion (pill);
        // A bar of 200 by 40 at progress 0.5 has a fill 100 - 4 = 96 wide, starting at x 2. A
        // negative progress is clamped to no width at all.
        g.fillRoundedRectangle (t, t, juce::jmax (0.0f, (float)progress * w - 2.0f * t), juce::jmax (0.0f, h - 2.0f * t),
                                h / 2.0f);
    }

    if (textToShow.isNotEmpty())
    {
        g.setColour (Palette::white);
        g.setFont (makeFont ("Sintony", 0.6f * (float)height));
        g.drawText (textToShow, 0, 0, width, height, juce::Justification::centred, false);
    }
}

void GlobalLookAndFeel::drawResizableWindowBorder (juce::Graphics& g, int, int, const juce::BorderSize<int>&,
                                                   juce::ResizableWindow&)
{
    // Fills everything being repainted, not just the border; child components are painted over it
    // afterwards.
    g.setColour (windowColour);
    g.fillRect (g.getClipBounds());
}

// titleArea and messageArea go in and out: an empty one is replaced by a default share of the
// bounds, so the caller learns which area was chosen. A non-empty one is used as given.
void GlobalLookAndFeel::drawAlert (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& title,
                                   const juce::String& message, juce::Rectangle<int>& titleArea,
                                   juce::Rectangle<int>& messageArea)
{
    const auto x = bounds.getX(), y = bounds.getY(), h = bounds.getHeight();

    g.setColour (Palette::background);
    g.fillRect (bounds);

    if (const auto logo = getMakerLogo(); logo.isValid())
    {
        const auto logoArea = juce::Rectangle<float> (
            (float)(x + 15), (float)(y + 15), 0.25f * (float)h * (float)(logo.getWidth() / logo.getHeight()), 0.2f * (float)h);
        g.drawImage (logo, logoArea, juce::RectanglePlacement::stretchToFit);
    }

    g.setColour (Palette::accent);
    g.drawRect (bounds, 2);

    g.setColour (Palette::white);
    if (titleArea.isEmpty())
        titleArea = roundedArea (bounds, 0.25f, 0.05f, 0.5f, 0.15f);
    // Both fonts follow the title area's height. In an alert 200 high the default title area is 30
    // high, which makes the title font 24 and the message font 15.
    g.setFont (makeFont ("Oswald", 0.8f * (float)titleArea.getHeight()));
    g.drawFittedText (title, titleArea, juce::Justification::centred, 1);

    // A plain alert's long message may take the width under the logo and the height down to the
    // buttons; a prompt's keeps to its area, above the text box.
    juce::Rectangle<int> room;
    // In bounds of 400 by 200 at the origin the message starts with 240 by 70 at (80, 60), and the
    // room it may grow into is 360 by 96 at (20, 60). For a caller's own area the room stays
    // empty.
    if (messageArea.isEmpty())
    {
        messageArea = roundedArea (bounds, 0.2f, 0.3f, 0.6f, 0.35f);
        room = roundedArea (bounds, 0.05f, 0.3f, 0.9f, 0.48f);
    }
    AlertComponentBase::drawMessage (g, message, messageArea, makeFont ("Sintony", 0.5f * (float)titleArea.getHeight()), Palette::white, 6,
                                     1.0f, room);
}

void GlobalLookAndFeel::drawAlertWithMessageArea (juce::Graphics& g, juce::Rectangle<int> bounds, juce::String title,
                                                  juce::String message)
{
    juce::Rectangle<int> titleArea;
    // Passing a message area of its own keeps the text between 0.3 and 0.5 of the height, while
    // the empty title area gets the default.
    auto messageArea = roundedArea (bounds, 0.2f, 0.3f, 0.6f, 0.2f);
    drawAlert (g, bounds, title, message, titleArea, messageArea);
}

void GlobalLookAndFeel::drawAlertWithTitleAndMessageAreas (juce::Graphics& g, juce::Rectangle<int> bounds, juce::String title,
                                                           juce::String message)
{
    // The taller title area also enlarges the text: in an alert 200 high it is 80 high, so the
    // title font is 64 and the message font 40. The message area starts at 0.55, below the title's
    // end at 0.45.
    auto titleArea = roundedArea (bounds, 0.25f, 0.05f, 0.5f, 0.4f);
    auto messageArea = roundedArea (bounds, 0.2f, 0.55f, 0.6f, 0.35f);
    drawAlert (g, bounds, title, message, titleArea, messageArea);
}

juce::Image getMakerLogo()
{
    // Drawn once per process and kept in the framework's image cache under a fixed key.
    constexpr juce::int64 cacheKey = 0x48616c76616e654cLL;

    // The cache lets go of an image that nobody has held for a while; the lookup then fails and
    // the logo is drawn again.
    if (auto cached = juce::ImageCache::getFromHashCode (cacheKey); cached.isValid())
        return cached;

    juce::Image logo (juce::Image::ARGB, 400, 152, true);
    {
        // The inner scope ends the drawing context before the image is cached and returned, so the
        // drawing is complete by then.
        juce::Graphics g (logo);
        g.setColour (Palette::white);
        // Takes the registered bold face if there is one at this moment; a face registered later
        // does not change a logo already in the cache.
        g.setFont (makeFont ("Oswald", 110.0f, true));
        g.drawText ("HALVANE", juce::Rectangle<int> (0, 10, 360, 132), juce::Justification::centredLeft, false);
        g.setColour (Palette::accent);
        g.fillEllipse (366.0f, 104.0f, 26.0f, 26.0f);
    }
    juce::ImageCache::addImageToCache (logo, cacheKey);
    return logo;
}
} // namespace halvane::gui
