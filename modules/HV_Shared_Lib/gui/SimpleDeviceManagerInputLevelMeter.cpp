/*
 * Samples the device manager's input level on a timer and repaints only on a visible change, so
 * painting uses the stored level and never asks the device.
 */
#include "HV_Shared_Lib/gui/SimpleDeviceManagerInputLevelMeter.h"

namespace halvane::gui
{
SimpleDeviceManagerInputLevelMeter::SimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager& deviceManager)
    : manager (deviceManager), inputLevelGetter (deviceManager.getInputLevelGetter())
{
    startTimerHz (20);
}

void SimpleDeviceManagerInputLevelMeter::timerCallback()
{
    if (!isShowing())
    {
        // From 0, the first tick after showing again repaints for a level above 0.005.
        level = 0.0f;
        return;
    }

    const auto newLevel = (float)inputLevelGetter->getCurrentLevel();

    if (std::abs (level - newLevel) > 0.005f)
    {
        level = newLevel;
        repaint();
    }
}

// A level of 0.125 draws as 0.5, and 0 stays 0 because exp turns log's minus infinity back into 0.
void SimpleDeviceManagerInputLevelMeter::paint (juce::Graphics& g)
{
    // The skew makes low levels easier to see.
    getLookAndFeel().drawLevelMeter (g, getWidth(), getHeight(), (float)std::exp (std::log (level) / 3.0));
}
} // namespace halvane::gui
