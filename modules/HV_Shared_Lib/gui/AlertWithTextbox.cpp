#include "HV_Shared_Lib/gui/AlertWithTextbox.h"

#include "HV_Shared_Lib/gui/FontRegistry.h"

namespace halvane::gui
{
AlertWithTextbox::AlertWithTextbox (juce::String titleText, juce::String messageText, Callback onButton, juce::StringArray texts)
    : AlertWithButtons (std::move (titleText), std::move (messageText), std::move (onButton), std::move (texts)),
      textEditor (std::make_unique<juce::TextEditor>())
{
    textEditor->setPasswordCharacter (0);
    textEditor->setJustification (juce::Justification::centredLeft);
    // Escape reaches the alert, which closes; Return answers with the default button, as it did
    // when that button held the focus.
    textEditor->setEscapeAndReturnKeysConsumed (false);
    textEditor->onReturnKey = [this]
    {
        if (auto* button = buttons[defaultButtonIndex])
            button->triggerClick();
    };
    addAndMakeVisible (*textEditor);
}

void AlertWithTextbox::paint (juce::Graphics& g)
{
    if (auto* methods = getAlertMethods())
        methods->drawAlertWithMessageArea (g, getLocalBounds(), title, message);
    else
        paintPlainAlert (g, getLocalBounds().reduced (getWidth() / 5, getHeight() * 3 / 10).withHeight (getHeight() / 5));
}

juce::Component* AlertWithTextbox::getDefaultFocusComponent()
{
    return textEditor.get();
}

void AlertWithTextbox::parentHierarchyChanged()
{
    AlertWithButtons::parentHierarchyChanged();
    if (getParentComponent() != nullptr)
    {
        retriesLeft = focusRetries;
        startTimer (focusRetryMs);
    }
}

void AlertWithTextbox::timerCallback()
{
    // Once anything in the alert holds the keyboard, the player decides where it goes.
    if (hasKeyboardFocus (true) || --retriesLeft < 0)
    {
        stopTimer();
        return;
    }

    if (auto* peer = getPeer(); peer != nullptr && peer->isFocused() && isShowing())
        textEditor->grabKeyboardFocus();
}

void AlertWithTextbox::showReadOnlyText (const juce::String& text)
{
    textEditor->setReadOnly (true);
    textEditor->setCaretVisible (false);
    textEditor->setText (text, false);
    resized();
    textEditor->selectAll();
}

void AlertWithTextbox::resized()
{
    textEditor->setBounds (getControlArea (0.55f));
    auto font = makeFont ("Sintony", 0.5f * (float) textEditor->getHeight());

    // Text to read is never cut: it takes a smaller font when it is wider than the box.
    if (textEditor->isReadOnly())
    {
        const auto room = (float) (textEditor->getWidth() - textEditor->getLeftIndent() - textEditor->getBorder().getLeftAndRight()) - 4.0f;
        const auto width = font.getStringWidthFloat (textEditor->getText());
        if (width > room && room > 0.0f)
            font.setHeight (font.getHeight() * room / width);
    }

    textEditor->applyFontToAllText (font);
    layOutButtons();
}
} // namespace halvane::gui
