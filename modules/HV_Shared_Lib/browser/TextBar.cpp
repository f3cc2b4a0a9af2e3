#include "TextBar.h"

#include "HV_Shared_Lib/browser/LookAndFeel.h"

namespace halvane::ptb
{
TextBar::TextBar()
{
    setMultiLine (true, true);
    setIndents (10, 4);
    onReturnKey = [this] { giveAwayKeyboardFocus(); };
    onEscapeKey = [this] { giveAwayKeyboardFocus(); };
    onTextChange = [this] { handleTextChange(); };

    // The browser's faces draw descenders below the line height they report: the last line's
    // would be cut at the edge of the text holder, so the holder paints into the whole field.
    for (auto* child : getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child); viewport != nullptr && viewport->getViewedComponent() != nullptr)
            viewport->getViewedComponent()->setPaintingIsUnclipped (true);
}

void TextBar::setPlaceholderText (const juce::String& text)
{
    placeholder = " " + text;
}

void TextBar::updateLookAndFeel()
{
    if (GUI_Base::lookAndFeel != nullptr)
        setWantedFont (GUI_Base::lookAndFeel->getTextFont());
}

void TextBar::setWantedFont (const juce::Font& font)
{
    wantedFont = font;
    layOutText();
}

void TextBar::resized()
{
    layOutText();
    juce::TextEditor::resized();
}

int TextBar::getCounterHeight (int barHeight, float fontHeight)
{
    return juce::roundToInt (juce::jmin ((float) barHeight * 0.25f, fontHeight * 0.75f));
}

void TextBar::layOutText()
{
    if (getHeight() <= 2 * inset)
        return;

    // The ink of a line, per pixel of font height: from the line's top to the tops of capitals and
    // accents, and down to the bottoms of descenders.
    juce::GlyphArrangement glyphs;
    const auto unit = wantedFont.withHeight (100.0f);
    glyphs.addLineOfText (unit, "Hdfgjpqy", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    const auto ink = outline.getBounds();
    const auto inkTop = juce::jmax (0.0f, unit.getAscent() + ink.getY()) / 100.0f;
    const auto inkBottom = (unit.getAscent() + ink.getBottom()) / 100.0f;

    // The lines live above the counter; one line's ink fits there whole.
    const auto counterHeight = getShownMaxLength() > 0 ? getCounterHeight (getHeight(), wantedFont.getHeight()) : 0;
    const auto bottomReserve = counterHeight > 0 ? inset + counterHeight + 1 : 0;
    const auto room = (float) (getHeight() - bottomReserve - (counterHeight > 0 ? inset : 2 * inset));
    auto font = wantedFont;
    if (font.getHeight() * (inkBottom - inkTop) > room)
        font.setHeight (juce::jmax (1.0f, room / (inkBottom - inkTop)));

    // A single line has its ink centred in the room; more lines start at the top.
    const auto lineHeight = font.getHeight();
    const auto singleLine = room < 2.0f * lineHeight;
    const auto top = singleLine ? (float) inset + (room - lineHeight * (inkBottom - inkTop)) * 0.5f - lineHeight * inkTop : (float) inset;

    // the bar places its lines itself: the editor keeps only the horizontal justification
    if (const auto justification = getJustificationType(); justification.getOnlyVerticalFlags() != juce::Justification::top)
        setJustification (justification.getOnlyHorizontalFlags() | juce::Justification::top);

    // setting the border or the indents lays the editor out again, which comes back here
    const juce::BorderSize<int> border (0, 0, bottomReserve, reservedRight);
    if (getBorder() != border)
        setBorder (border);
    // the faces leave room above their capitals: a line may start above the field's top edge
    setIndents (10, juce::roundToInt (top));
    if (getFont() != font)
    {
        setFont (font);
        applyFontToAllText (font, true);
    }
}

void TextBar::paint (juce::Graphics& g)
{
    if (GUI_Base::lookAndFeel != nullptr)
        // the placeholder shows only over no text, also a text set without a change message
        GUI_Base::lookAndFeel->drawTextBar (g, *this, getLocalBounds(), getTotalNumChars() == 0, placeholder,
                                            getShownMaxLength());
}

void TextBar::handleTextChange()
{
    // Pasted text takes the bar's font.
    applyFontToAllText (getFont(), true);
    isEmpty = getText().isEmpty();
    repaint();

    if (maxLength > 0 && getTotalNumChars() > maxLength)
    {
        setText (getText().substring (0, maxLength), true);
        return;
    }

    if (onTextChanged)
        onTextChanged();
}
} // namespace halvane::ptb
