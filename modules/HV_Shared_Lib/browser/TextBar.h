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

    /** Called after every accepted change of the text. */
    std::function<void()> onTextChanged;
    bool isEmpty = true;
    juce::String placeholder;
    /** Maximum number of characters; 0 means no limit. */
    int maxLength = 0;

protected:
    /** The length given to the painter's counter (the search bar shows none). */
    virtual int getShownMaxLength() const { return maxLength; }

private:
    void handleTextChange();
};
} // namespace halvane::ptb
