/*
 * Builds four knobs, each tied to its envelope parameter by id, and places them in one row; the
 * sliders do the rest.
 */
#include "panels/AmplifierPanel.h"

namespace osmira::panels
{
using components::Slider;

AmplifierPanel::AmplifierPanel (Parameters& parameters)
    : attack ("AmplifierAttack", Slider::KnobBlackRight, parameters),
      decay ("AmplifierDecay", Slider::KnobBlackRight, parameters),
      sustain ("AmplifierSustain", Slider::KnobBlackRight, parameters),
      release ("AmplifierRelease", Slider::KnobBlackRight, parameters)
{
    // The knobs are members, so the component tree only refers to them and does not own them.
    for (auto* control : std::initializer_list<juce::Component*>{&attack, &decay, &sustain, &release})
        addAndMakeVisible (control);
}

AmplifierPanel::~AmplifierPanel() = default;

void AmplifierPanel::resized()
{
    attack.setGlobalPosition (2044, 246);
    decay.setGlobalPosition (2174, 246);
    sustain.setGlobalPosition (2303, 246);
    release.setGlobalPosition (2432, 246);
}
} // namespace osmira::panels
