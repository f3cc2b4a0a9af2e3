/*
 * Decides when a value label opens its text editor, and draws the label while it is closed.
 * mouseDown stores the time and place of a press, and mouseUp compares the release with them
 * before calling showEditor. The base label then calls createEditorComponent for the styled
 * editor, and resized keeps an open editor fitted. A new text passes through textWasChanged, which
 * may replace it with a short form before paint squeezes it into the box.
 */
#include "components/EditableLabel.h"

#include "parameters/ValueTextTables.h"

namespace osmira::components
{
namespace
{
const juce::Colour highlightColour = juce::Colour (0xffa0a6a7).withAlpha ((juce::uint8) 64);
const juce::Colour highlightedTextColour{0xffefeae6};
const juce::Colour focusedOutlineColour = juce::Colour (0xff808080).withAlpha ((juce::uint8) 153);
const juce::Colour caretColour{0xfff73a3a}; // layer A red
} // namespace

bool EditableLabel::hasEditModifiers (const juce::MouseEvent& e)
{
    return e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown();
}

void EditableLabel::mouseDown (const juce::MouseEvent& e)
{
    if (hasEditModifiers (e))
        return;

    mouseDownPosition = e.getPosition();
    mouseDownTime = juce::Time::getMillisecondCounter();
}

void EditableLabel::mouseUp (const juce::MouseEvent& e)
{
    if (hasEditModifiers (e))
        return;

    // Unsigned subtraction gives the right duration even when the millisecond counter wraps
    // between press and release.
    const auto heldMs = juce::Time::getMillisecondCounter() - mouseDownTime;
    // The cast drops the fraction: a move of 4.9 pixels counts as 4 and passes, a move of 5 does
    // not.
    const auto distance = (int) mouseDownPosition.getDistanceFrom (e.getPosition());

    if (heldMs >= minimumPressMs && distance < maximumMovement)
        showEditor();
}

void EditableLabel::resized()
{
    if (auto* editor = getCurrentTextEditor())
        editor->setBounds (0, 0, getWidth(), juce::jmax (getHeight() - 3, 0));
}

juce::TextEditor* EditableLabel::createEditorComponent()
{
    // The base label takes ownership of the returned editor.
    auto* editor = new juce::TextEditor();
    editor->setPopupMenuEnabled (false);
    editor->applyFontToAllText (getFont());
    editor->setJustification (getJustificationType());
    editor->setColour (juce::TextEditor::textColourId, findColour (juce::Label::textColourId));
    editor->setColour (juce::TextEditor::backgroundColourId, findColour (juce::Label::backgroundColourId));
    editor->setColour (juce::TextEditor::highlightColourId, highlightColour);
    editor->setColour (juce::TextEditor::highlightedTextColourId, highlightedTextColour);
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, focusedOutlineColour);
    editor->setColour (juce::CaretComponent::caretColourId, caretColour);
    return editor;
}

void EditableLabel::textWasChanged()
{
    if (!useShortNames)
        return;

    const auto text = getText();
    const auto found = tables::shortValueNames.find (text);
    // Setting a short form calls this method again; the calls end once a text has no entry of its
    // own, since setting an unchanged text does nothing.
    setText (found != tables::shortValueNames.end() ? found->second : text, juce::dontSendNotification);
}

void EditableLabel::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::Label::backgroundColourId));

    // Halves the alpha of text and outline when disabled: 255 becomes 128.
    const auto alphaFactor = isEnabled() ? 1.0f : 0.5f; // isEnabled is false when a parent is disabled

    if (!isBeingEdited())
    {
        const auto textArea = getBorderSize().subtractedFrom (getLocalBounds());
        const auto textColour = findColour (juce::Label::textColourId);
        g.setColour (
            textColour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (textColour.getAlpha() * alphaFactor))));

        auto font = getFont();
        const auto textWidth = font.getStringWidthFloat (getText());

        // An area 40 pixels wide with 50 pixels of text gives a scale of 0.8, unless the minimum
        // scale is larger. The checks avoid a division by zero and a scale taken from an empty
        // area.
        if (textArea.getWidth() > 0 && textWidth > 0.0f)
            font.setHorizontalScale (
                juce::jmax (getMinimumHorizontalScale(), juce::jmin (1.0f, (float) textArea.getWidth() / textWidth)));

        g.setFont (font);
        g.drawText (getText(), textArea, getJustificationType(), false);

        const auto outline = findColour (juce::Label::outlineColourId);
        g.setColour (outline.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (outline.getAlpha() * alphaFactor))));
    }
    else if (isEnabled())
    {
        g.setColour (findColour (juce::Label::outlineColourId));
    }

    g.drawRect (getLocalBounds());
}
} // namespace osmira::components
