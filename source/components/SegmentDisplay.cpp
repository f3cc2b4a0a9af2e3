/*
 * Two value controls whose artwork follows the edited layer: one steps its value by clicks, the
 * other is a slider that jumps to the mouse. Both load their strip when built, take their size
 * from one frame, and load the other layer's image in activeLayerChanged.
 */
#include "components/SegmentDisplay.h"

#include "parameters/Parameters.h"

namespace osmira::components
{
juce::String SegmentDisplay::getImageName (int type, bool layerB)
{
    switch (type)
    {
        case 0: return layerB ? "displays/polyphony-layerb.png" : "displays/polyphony.png";
        case 1: return layerB ? "displays/pitch-bend-range-layerb.png" : "displays/pitch-bend-range.png";
        default: return {};
    }
}

int SegmentDisplay::getNumFrames (int type)
{
    // Must fit the images named in getImageName; an unknown type gets one frame and no name.
    return type == 0 ? 10 : type == 1 ? 25 : 1;
}

SegmentDisplay::SegmentDisplay (const juce::String& id, int displayType, Parameters& params)
    : Dropdown (id, Dropdown::ModVelDestStrip, params), type (displayType)
{
    strip.loadGuiImageIntoStrip (getImageName (type, false), getNumFrames (type), false);
    // Follows the loading, since the frame size comes from the strip.
    setSize (strip.getFrameWidth(), strip.getFrameHeight());
}

void SegmentDisplay::activeLayerChanged (int layer)
{
    strip.loadGuiImageIntoStrip (getImageName (type, layer != 1), getNumFrames (type), false);
    repaint();
    Dropdown::activeLayerChanged (layer);
}

void SegmentDisplay::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isCtrlDown() || e.mods.isAltDown() || e.mods.isRightButtonDown() || e.mouseWasDraggedSinceMouseDown())
    {
        Dropdown::mouseUp (e);
        return;
    }
    const auto v = getValue();
    // With a height of 25, rows 0 to 11 step up and the rest step down.
    const auto upperHalf = e.x >= 0 && e.x < getWidth() && e.y >= 0 && e.y < getHeight() / 2;
    // In a range of 0 to 24, stepping up from 24 gives 0 and stepping down from 0 gives 24.
    const auto next = upperHalf ? (v >= getMaximum() ? getMinimum() : v + 1.0) : (v <= getMinimum() ? getMaximum() : v - 1.0);
    setValue (next, juce::sendNotificationAsync);
    // Calls Slider directly, so Dropdown::mouseUp runs only for the clicks and drags sorted out
    // above.
    Slider::mouseUp (e);
}

OctaveLeds::OctaveLeds (const juce::String& id, Parameters& params) : Slider (id, Slider::KnobBlackLeft, params)
{
    strip.loadGuiImageIntoStrip ("misc/octave-leds.png", 5, false);
    setSliderStyle (juce::Slider::LinearHorizontal);
    setSliderSnapsToMousePosition (true);
    setSize (strip.getFrameWidth(), strip.getFrameHeight());
}

void OctaveLeds::activeLayerChanged (int layer)
{
    Slider::activeLayerChanged (layer);
    strip.loadGuiImageIntoStrip (layer == 1 ? "misc/octave-leds.png" : "misc/octave-leds-layerb.png", 5, false);
    repaint();
}
} // namespace osmira::components
