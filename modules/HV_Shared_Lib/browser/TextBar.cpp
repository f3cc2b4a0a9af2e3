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
}

void TextBar::setPlaceholderText (const juce::String& text)
{
    placeholder = " " + text;
}

void TextBar::updateLookAndFeel()
{
    if (GUI_Base::lookAndFeel != nullptr)
        setFont (GUI_Base::lookAndFeel->getTextFont());
}

void TextBar::paint (juce::Graphics& g)
{
    if (GUI_Base::lookAndFeel != nullptr)
        GUI_Base::lookAndFeel->drawTextBar (g, *this, getLocalBounds(), isEmpty, placeholder, getShownMaxLength());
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
