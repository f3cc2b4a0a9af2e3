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
    const auto w = getWidth();
    const auto h = getHeight();
    const auto x = juce::jmin (w, juce::roundToInt (0.2f * (float)w));
    progressBar->setBounds (x, juce::roundToInt (0.6f * (float)h), juce::jmin (w - x, juce::roundToInt (0.6f * (float)w)),
                            h - juce::jmin (h, juce::roundToInt (0.85f * (float)h)));
}
} // namespace halvane::gui
