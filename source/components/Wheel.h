#pragma once

#include "HV_Shared_Lib/gui/Timer.h"
#include "components/Slider.h"

namespace osmira::components
{
/** The pitch-bend (type 0) and modulation (type 1) wheels: a knob slider drawn from a 127-frame wheel
    strip. The pitch wheel jumps back to its centre 0 when the mouse lets go and 100 ms after the last
    mouse-wheel step; the modulation wheel stays where it is left. Message thread. */
class Wheel : public Slider
{
public:
    enum WheelType
    {
        pitchWheel = 0,
        modulationWheel = 1
    };

    static constexpr int returnDelayMs = 100;

    Wheel (juce::String parameterID, int type, Parameters& parameters);
    ~Wheel() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    int getWheelType() const noexcept { return type; }
    halvane::Timer& getReturnTimer() noexcept { return returnTimer; }

    /** The wheel strip of a type, empty for any other type. */
    static juce::String getWheelImageName (int type);

private:
    int type;
    halvane::Timer returnTimer;
};
} // namespace osmira::components
