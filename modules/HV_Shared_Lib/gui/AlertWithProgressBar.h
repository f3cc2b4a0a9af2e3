#pragma once

#include "HV_Shared_Lib/gui/AlertComponentBase.h"

#include <memory>

namespace halvane::gui
{
/** A title over a progress bar that shows a value owned by the caller (0 to 1, shown clamped). */
class AlertWithProgressBar : public AlertComponentBase
{
public:
    /** `progress` is read on the message thread by the bar's own timer and must outlive the alert. */
    AlertWithProgressBar (juce::String title, double& progress);

    void resized() override;

    juce::ProgressBar& getProgressBar() noexcept { return *progressBar; }

protected:
    std::unique_ptr<juce::ProgressBar> progressBar;
};
} // namespace halvane::gui
