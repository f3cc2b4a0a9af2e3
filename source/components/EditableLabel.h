#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace osmira::components
{
/** The value text box of the product's sliders and text dropdowns. It opens its editor only on a
    slow, still click without modifier keys (quick clicks and drags belong to the slider, Alt to
    offset editing), squeezes its text to fit instead of wrapping, styles the editor in the product
    colours and can show short forms of long choice texts. Message thread only. */
class EditableLabel : public juce::Label
{
public:
    static constexpr juce::uint32 minimumPressMs = 150;
    static constexpr int maximumMovement = 5;

    /** Show the short form of texts that have one ("Suspended 4th" -> "Sus4"). */
    bool useShortNames = false;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    juce::TextEditor* createEditorComponent() override;
    void textWasChanged() override;

private:
    static bool hasEditModifiers (const juce::MouseEvent&);

    juce::Point<int> mouseDownPosition;
    juce::uint32 mouseDownTime = 0;
};
} // namespace osmira::components
