/*
 * Hands the caller's `progress` by reference to a JUCE bar that also shows it as a percentage, and
 * places it through getControlArea.
 */
#include "HV_Shared_Lib/gui/AlertWithProgressBar.h"

namespace halvane::gui
{
AlertWithProgressBar::AlertWithProgressBar (juce::String titleText, double& progress)
    : AlertComponentBase (std::move (titleText), {}), progressBar (std::make_unique<juce::ProgressBar> (progress))
{
    progressBar->setPercentageDisplay (true);
    addAndMakeVisible (*progressBar);
}

void AlertWithProgressBar::resized()
{
    progressBar->setBounds (getControlArea (0.6f));
}
} // namespace halvane::gui
