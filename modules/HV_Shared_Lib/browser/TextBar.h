#pragma once

#include "HV_Shared_Lib/browser/GUI_Base.h"

#include <functional>

namespace halvane::ptb
{
/** The browser's text field: a word-wrapping editor painted by the browser look-and-feel, with a
    placeholder while empty and an optional length limit that cuts longer input (typed or pasted) to
    its first `maxLength` characters. Return and Escape give the focus away. Message thread. */
class TextBar : public GUI_Base, public juce::TextEditor
{
public:
    TextBar();

    /** Stored with one leading space, as it is painted. */
    void setPlaceholderText (const juce::String& text);

    void updateLookAndFeel() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The font the text should have; the bar uses it, made smaller where the field is too low for
        a whole line (descenders too) above the character counter. */
    void setWantedFont (const juce::Font& font);

    /** The height of the character counter in a bar `barHeight` high with text of `fontHeight`. */
    static int getCounterHeight (int barHeight, float fontHeight);
    /** The inset of the text, placeholder and counter from the bar's edges. */
    static constexpr int inset = 5;

    /** Called after every accepted change of the text. */
    std::function<void()> onTextChanged;
    bool isEmpty = true;
    juce::String placeholder;
    /** Maximum number of characters; 0 means no limit. */
    int maxLength = 0;

protected:
    /** The length given to the painter's counter (the search bar shows none). */
    virtual int getShownMaxLength() const { return maxLength; }

    /** Pixels at the right that the text keeps clear of, for buttons that stand on the bar. */
    int reservedRight = 0;

private:
    void handleTextChange();
    void layOutText();

    juce::Font wantedFont;
};
} // namespace halvane::ptb
