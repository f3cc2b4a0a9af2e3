#include "HV_Shared_Lib/gui/AlertWithTextbox.h"

#include "HV_Shared_Lib/gui/FontRegistry.h"

#include <cmath>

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
    textEditor->setMultiLine (false);
    textEditor->setBounds (getControlArea (0.55f));
    auto font = makeFont ("Sintony", 0.5f * (float) textEditor->getHeight());

    // Text to read (an address, a path) is never cut and never set smaller than a reader takes:
    // narrowed to one line down to that size, else given the alert's width and more lines, down to
    // the buttons.
    if (textEditor->isReadOnly())
    {
        const auto smallest = readableShare * font.getHeight();
        const auto text = textEditor->getText();
        const auto roomFor = [this] { return (float) (textEditor->getWidth() - textEditor->getLeftIndent() - textEditor->getBorder().getLeftAndRight()) - 4.0f; };
        const auto width = font.getStringWidthFloat (text);

        if (width > roomFor() && roomFor() > 0.0f)
            font.setHeight (juce::jmax (smallest, font.getHeight() * roomFor() / width));

        if (font.getStringWidthFloat (text) > roomFor())
        {
            const auto w = (float) getWidth(), h = (float) getHeight();
            textEditor->setMultiLine (true, true);
            textEditor->setBounds (juce::Rectangle<float> (0.05f * w, 0.55f * h, 0.9f * w, 0.23f * h).toNearestInt());

            // Lines of the box's width at this size, each a font's height: smaller only when even
            // all the box's lines cannot hold the text.
            const auto linesNeeded = [&] { return std::ceil (font.getStringWidthFloat (text) / juce::jmax (1.0f, roomFor() - font.getHeight())); };
            while (linesNeeded() * font.getHeight() > (float) (textEditor->getHeight() - textEditor->getBorder().getTopAndBottom()) - 4.0f
                   && font.getHeight() > 0.4f * smallest / readableShare)
                font.setHeight (font.getHeight() * 0.95f);
        }
    }

    textEditor->applyFontToAllText (font);
    layOutButtons();
}
} // namespace halvane::gui
