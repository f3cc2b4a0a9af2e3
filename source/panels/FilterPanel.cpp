/*
 * Binds ten controls to the filter parameters by ID and sets each at a fixed position in resized,
 * whatever the size of the panel. A control takes its parameter when it is constructed, so the
 * layout can be repeated without touching the bindings.
 */
#include "panels/FilterPanel.h"

namespace osmira::panels
{
using components::Slider;

FilterPanel::FilterPanel (Parameters& parameters)
    : revision ("FilterRev", 0, parameters), cutoff ("FilterCutoff", Slider::KnobBlackRight, parameters),
      resonance ("FilterResonance", Slider::KnobBlackRight, parameters),
      envelopeAmount ("FilterEnvAmount", Slider::KnobBlackRight, parameters),
      keyboardTracking ("FilterKeyboard", Slider::KnobSilver, parameters),
      attack ("FilterAttack", Slider::KnobBlackRight, parameters), decay ("FilterDecay", Slider::KnobBlackRight, parameters),
      sustain ("FilterSustain", Slider::KnobBlackRight, parameters),
      release ("FilterRelease", Slider::KnobBlackRight, parameters),
      qCompensation ("FilterQComp", components::DropButton::QComp, parameters)
{
    // Adding sets the drawing order: the menu comes last and so lies in front where bounds
    // overlap.
    for (auto* control :
         std::initializer_list<juce::Component*>{&revision, &cutoff, &resonance, &envelopeAmount, &keyboardTracking, &attack,
                                                 &decay, &sustain, &release, &qCompensation})
        addAndMakeVisible (control);
}

FilterPanel::~FilterPanel() = default;

void FilterPanel::resized()
{
    revision.setGlobalPosition (1452, 90);
    // The upper knobs share y 52 and the envelope knobs y 246, with 129 or 130 between neighbours
    // in x.
    cutoff.setGlobalPosition (1508, 52);
    resonance.setGlobalPosition (1637, 52);
    envelopeAmount.setGlobalPosition (1767, 52);
    keyboardTracking.setGlobalPosition (1897, 52);
    attack.setGlobalPosition (1473, 246);
    decay.setGlobalPosition (1602, 246);
    sustain.setGlobalPosition (1731, 246);
    release.setGlobalPosition (1860, 246);
    qCompensation.setGlobalPosition (1650, 193);
}
} // namespace osmira::panels
