#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::gui
{
/** The input level of a device manager as a meter, as the framework's: polled 20 times a second
    while it shows, repainted when the level moved by more than 0.005, drawn by the look-and-feel's
    level meter with a cube-root skew. Message thread; the level itself comes from the audio thread
    through the manager's atomic level getter. */
class SimpleDeviceManagerInputLevelMeter : public juce::Component, private juce::Timer
{
public:
    explicit SimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager& manager);

    void paint (juce::Graphics& g) override;

    /** The level last read, 0 to 1. */
    float getLevel() const noexcept { return level; }

    void timerCallback() override;

private:
    juce::AudioDeviceManager& manager;
    juce::AudioDeviceManager::LevelMeter::Ptr inputLevelGetter;
    float level = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleDeviceManagerInputLevelMeter)
};
} // namespace halvane::gui
