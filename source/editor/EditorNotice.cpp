/*
 * Stretches a notice over its parent, dims what lies behind and draws a centred box with title,
 * message and button. show() stores the texts, takes the parent's size and makes the component
 * visible; closing only hides it, so the same object serves again. paint() and resized() both
 * derive their layout from getBoxBounds(), which keeps button and texts inside the same box.
 */
#include "editor/EditorNotice.h"

#include "HV_Shared_Lib/gui/FontRegistry.h"
#include "HV_Shared_Lib/gui/Palette.h"

namespace osmira::components
{
EditorNotice::EditorNotice()
{
    setVisible (false);
    closeButton.setName ("Close");
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);
}

void EditorNotice::show (const juce::String& newTitle, const juce::String& newMessage)
{
    title = newTitle;
    message = newMessage;

    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());

    setVisible (true);
    // False brings it to the front without taking the keyboard focus.
    toFront (false);
    // When the notice already stands at this size, the calls above change nothing, so new texts
    // need their own repaint.
    repaint();
}

void EditorNotice::close()
{
    setVisible (false);
}

void EditorNotice::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

juce::Rectangle<int> EditorNotice::getBoxBounds() const
{
    // An 800 x 600 component gives a 400 x 210 box at (200, 195).
    const auto w = (int)(0.5f * (float)getWidth()), h = (int)(0.35f * (float)getHeight());
    return {(getWidth() - w) / 2, (getHeight() - h) / 2, w, h};
}

void EditorNotice::paint (juce::Graphics& g)
{
    using halvane::gui::Palette;
    const auto box = getBoxBounds();

    g.setColour (Palette::black.withAlpha (0.4f));
    g.fillAll();
    g.setColour (Palette::background);
    g.fillRect (box);
    g.setColour (Palette::accent);
    g.drawRect (box, 2);

    const auto titleArea =
        box.withTrimmedTop ((int)(0.05f * (float)box.getHeight())).withHeight ((int)(0.15f * (float)box.getHeight()));
    g.setColour (Palette::white);
    g.setFont (halvane::gui::makeFont ("Oswald", 0.8f * (float)titleArea.getHeight()));
    g.drawFittedText (title, titleArea, juce::Justification::centred, 1);

    // The text ends at three quarters of the box height, above the button, which starts at 0.8.
    const auto messageArea = box.reduced ((int)(0.08f * (float)box.getWidth()), 0)
                                 .withTrimmedTop ((int)(0.25f * (float)box.getHeight()))
                                 .withTrimmedBottom ((int)(0.25f * (float)box.getHeight()));
    g.setFont (halvane::gui::makeFont ("Sintony", 0.4f * (float)titleArea.getHeight()));
    g.drawFittedText (message, messageArea, juce::Justification::centred, 8, 1.0f);
}

void EditorNotice::resized()
{
    const auto box = getBoxBounds();
    const auto w = (int)(0.175f * (float)box.getWidth()), h = (int)(0.15f * (float)box.getHeight());
    closeButton.setBounds (box.getCentreX() - w / 2, box.getY() + (int)(0.8f * (float)box.getHeight()), w, h);
}
} // namespace osmira::components
