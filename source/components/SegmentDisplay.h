#pragma once

#include "components/Dropdown.h"

namespace osmira::components
{
/** A numeric segment display (polyphony, pitch-bend range): a click in the upper half steps up, in the
    lower half down, both wrapping; a right-click or Ctrl-click opens the menu. Shows its "-layerb" look
    while layer B is edited. Message thread. */
class SegmentDisplay : public Dropdown
{
public:
    SegmentDisplay (const juce::String& parameterID, int type, Parameters& parameters);

    void activeLayerChanged (int layer) override;
    void mouseUp (const juce::MouseEvent& e) override;

    static juce::String getImageName (int type, bool layerB);
    static int getNumFrames (int type);

private:
    int type;
};

/** The keyboard's row of five octave LEDs: a horizontal slider whose click jumps to the clicked LED. */
class OctaveLeds : public Slider
{
public:
    OctaveLeds (const juce::String& parameterID, Parameters& parameters);
    void activeLayerChanged (int layer) override;
};
} // namespace osmira::components
