#pragma once

#include "components/Slider.h"

namespace osmira::components
{
/** An LED button that advances its choice parameter to the next whole value on each release, wrapping
    after the last; no dragging and no double-click reset. Message thread. */
class IncButton : public Slider
{
public:
    IncButton (const juce::String& parameterID, int type, Parameters& parameters);

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent& e) override;

    virtual int nextValue();

    int getButtonType() const noexcept { return buttonType; }

    static juce::String getImageName (int type);
    static int getNumStates (int type);

private:
    int buttonType;
};
} // namespace osmira::components
