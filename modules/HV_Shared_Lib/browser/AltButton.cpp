/*
 * Keeps caption and isQuickSave in step: a mouse move sets both from Ctrl, and leaving the button
 * resets both.
 */
#include "AltButton.h"

namespace halvane::ptb
{
void AltButton::mouseMove (const juce::MouseEvent& event)
{
    isQuickSave = event.mods.isCtrlDown();
    setButtonText (isQuickSave ? "Quick Save" : "Save");
}

void AltButton::mouseExit (const juce::MouseEvent& event)
{
    setButtonText ("Save");
    isQuickSave = false;
    juce::TextButton::mouseExit (event);
}
} // namespace halvane::ptb
