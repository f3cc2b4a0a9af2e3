#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::ptb
{
/** The save button of the bottom bar: it reads "Quick Save" while Ctrl is held over it, "Save"
    otherwise. Message thread. */
class AltButton : public juce::TextButton
{
public:
    AltButton() : juce::TextButton ("Save") {}

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    bool isQuickSave = false;
};
} // namespace halvane::ptb
