/*
 * Builds three level knobs and places them in one row at fixed coordinates that don't depend on
 * the panel's own size.
 */
#include "panels/MixerPanel.h"

namespace osmira::panels
{
using components::Slider;

MixerPanel::MixerPanel (Parameters& parameters)
    : osc1Level ("MixerOsc1Level", Slider::KnobBlackCentre, parameters),
      osc2Level ("MixerOsc2Level", Slider::KnobBlackCentre, parameters),
      noiseLevel ("MixerNoiseLevel", Slider::KnobBlackCentre, parameters)
{
    addAndMakeVisible (osc1Level);
    addAndMakeVisible (osc2Level);
    addAndMakeVisible (noiseLevel);
}

MixerPanel::~MixerPanel() = default;

void MixerPanel::resized()
{
    // The knobs share y 52 and stand 129 and 130 units apart.
    osc1Level.setGlobalPosition (1023, 52);
    osc2Level.setGlobalPosition (1152, 52);
    noiseLevel.setGlobalPosition (1282, 52);
}
} // namespace osmira::panels
