#include "HV_Shared_Lib/gui/AlertWithTextbox.h"

namespace halvane::gui
{
AlertWithTextbox::AlertWithTextbox (juce::String titleText, juce::String messageText, Callback onButton, juce::StringArray texts)
    : AlertWithButtons (std::move (titleText), std::move (messageText), std::move (onButton), std::move (texts)),
      textEditor (std::make_unique<juce::TextEditor>())
{
    textEditor->setPasswordCharacter (0);
    textEditor->setJustification (juce::Justification::centredLeft);
    addAndMakeVisible (*textEditor);
}

void AlertWithTextbox::paint (juce::Graphics& g)
{
    if (auto* methods = getAlertMethods())
        methods->drawAlertWithMessageArea (g, getLocalBounds(), title, message);
    else
        paintPlainAlert (g, getLocalBounds().reduced (getWidth() / 5, getHeight() * 3 / 10).withHeight (getHeight() / 5));
}

void AlertWithTextbox::resized()
{
    textEditor->setBounds (getControlArea (0.55f));
    textEditor->applyFontToAllText (juce::Font ("Sintony", 0.5f * (float) textEditor->getHeight(), juce::Font::plain));
    layOutButtons();
}
} // namespace halvane::gui
