#pragma once

#include "HV_Shared_Lib/parameters/AsyncAudioParameterListener.h"
#include "components/Slider.h"
#include "components/ToggleButton.h"

#include <array>
#include <vector>

namespace osmira::panels
{
/** Oscillator 2: frequency, fine tune, three wave switches, pulse width, low-frequency and keyboard
    tracking. The frequency knob rests on 49 steps while the edited layer tracks the keyboard and on 108
    while it does not. Message thread. */
class Osc2Panel : public juce::Component
{
public:
    explicit Osc2Panel (Parameters& parameters);
    ~Osc2Panel() override;

    void resized() override;

    bool isTrackingOn() const noexcept { return trackingOn; }
    const std::vector<float>& getUntrackedSteps() const noexcept { return untrackedSteps; }
    const std::vector<float>& getTrackedSteps() const noexcept { return trackedSteps; }

private:
    Parameters& parameters;

public:
    components::Slider frequency;
    components::Slider fine;
    components::ToggleButton sawtooth;
    components::ToggleButton triangle;
    components::ToggleButton square;
    components::Slider pulseWidth;
    components::ToggleButton lowFrequency;
    components::ToggleButton keyboardTracking;

private:
    /** Reads the edited layer's tracking switch and gives the knob its list. A switch of the other
        layer (a patch load changes both) never decides the grid of the layer being edited. */
    void followEditedLayer();
    void chooseSteps();

    std::array<halvane::AsyncAudioParameterListener, 2> lowFreqListeners;
    std::array<halvane::AsyncAudioParameterListener, 2> trackingListeners;
    std::vector<float> untrackedSteps;
    std::vector<float> trackedSteps;
    bool trackingOn = false;
};
} // namespace osmira::panels
