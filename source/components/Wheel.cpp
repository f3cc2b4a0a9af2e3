/*
 * Turns the knob slider into a wheel by swapping its strip, and for the pitch wheel adds a return
 * to 0 on release or after scrolling stops.
 */
#include "components/Wheel.h"

namespace osmira::components
{
namespace
{
constexpr int learnOverlayMaxWidth = 60;
constexpr int learnOverlayMaxHeight = 400;
} // namespace

juce::String Wheel::getWheelImageName (int type)
{
    switch (type)
    {
        case pitchWheel:
            return "misc/wheel-pitch.png";
        case modulationWheel:
            return "misc/wheel-mod.png";
        default:
            return {};
    }
}

Wheel::Wheel (juce::String parameterID, int wheelType, Parameters& parameters)
    : Slider (parameterID, KnobBlackLeft, parameters), type (wheelType)
{
    strip.loadGuiImageIntoStrip (getWheelImageName (type), knobFrames, false);
    if (strip.hasImage())
        setBounds (getX(), getY(), strip.getFrameWidth(), strip.getFrameHeight());
    // Replaces the 88 x 88 limit that the base constructor set for that knob type.
    overlayArea = {learnOverlayMaxWidth, learnOverlayMaxHeight};

    if (type == pitchWheel)
        returnTimer.callback = [this]
        {
            setValue (0.0, juce::sendNotificationAsync);
            return true;
        };
}

Wheel::~Wheel()
{
    // The callback captures this, so it must not fire during destruction.
    returnTimer.stopTimer();
    returnTimer.callback = nullptr;
}

void Wheel::mouseUp (const juce::MouseEvent& e)
{
    if (type == pitchWheel)
        setValue (0.0, juce::sendNotificationAsync);
    Slider::mouseUp (e);
}

void Wheel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (type == pitchWheel)
        returnTimer.startTimer (returnDelayMs);
    Slider::mouseWheelMove (e, wheel);
}
} // namespace osmira::components
