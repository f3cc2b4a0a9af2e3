#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace osmira::components
{
/** A message box inside the editor: a titled text with a "Close" button over a layer that keeps the
    mouse from the panels while it stands. The panel shows problems found while the editor opens with
    it until the shared alert manager takes over that role. Message thread. */
class EditorNotice : public juce::Component
{
public:
    EditorNotice();

    /** Shows the text over the whole parent; a second call replaces the text. */
    void show (const juce::String& title, const juce::String& message);
    void close();
    bool isStanding() const noexcept { return isVisible(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentSizeChanged() override;

private:
    juce::Rectangle<int> getBoxBounds() const;

    juce::String title, message;
    juce::TextButton closeButton{"Close"};
};
} // namespace osmira::components
