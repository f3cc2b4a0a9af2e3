/*
 * Shows one layer's chord settings and works out when strum is usable. A layer change rebinds
 * three listeners: the chord switch sets the section state, while the arpeggiator switch and the
 * chord position are reduced to two flags. refreshStrum combines the flags with the section state,
 * and strumAlpha remembers the result so that it can be restored after learn mode.
 */
#include "panels/ChordsPanel.h"

#include "helpers/MidiLearnLookup.h"
#include "panels/ArpPanel.h"
#include "parameters/Parameters.h"

namespace osmira::panels
{
using components::Dropdown;
using components::Slider;

ChordsPanel::ChordsPanel (Parameters& params)
    : MidiLearnAlphaPanel (helpers::getMidiCCManager (params)), parameters (params), background ("backgrounds/arp-chord.png"),
      chordType ("CHORD", 1, "ChordsMode", Dropdown::TextNarrow, params),
      enable ("ChordsEnable", components::ToggleButton::ArpChordEnable, params),
      strum ("STRUM", 1, "ChordsStrum", Slider::ValueField, params), position ("ChordsPosition", Slider::ValueField, params)
{
    ArpPanel::setUpTitle (title, "CHORD");

    parameters.getActiveLayerManager().addLayerListener (this);

    for (auto* child : std::initializer_list<juce::Component*>{&background, &title, &enable, &chordType, &strum, &position})
        addAndMakeVisible (child);

    // All three callbacks are set before activeLayerChanged, because binding a parameter delivers
    // its value at once.
    enableListener.setCallback ([this] (float value) { onChordsEnableChanged (value); });
    arpListener.setCallback ([this] (float value) { onArpEnableChanged (value); });
    positionListener.setCallback ([this] (float value) { onPositionChanged (value); });
    activeLayerChanged (1);
}

// Removes every route by which a layer or parameter change could still call into the panel while
// it is being destroyed.
ChordsPanel::~ChordsPanel()
{
    parameters.getActiveLayerManager().removeLayerListener (this);
    enableListener.detach();
    arpListener.detach();
    positionListener.detach();
}

void ChordsPanel::activeLayerChanged (int layer)
{
    ArpPanel::showLayerInTitle (title, "CHORD", layer);
    repaint();
    bindLayerParameters (layer);
}

void ChordsPanel::bindLayerParameters (int layer)
{
    // Each listener delivers the new layer's value at once, which applies its state.
    if (auto* parameter = parameters.getParameter ("ChordsEnable", layer))
        enableListener.setParameter (parameter);
    if (auto* parameter = parameters.getParameter ("ArpEnable", layer))
        arpListener.setParameter (parameter);
    if (auto* parameter = parameters.getParameter ("ChordsPosition", layer))
        positionListener.setParameter (parameter);
}

// The section state is updated first because refreshStrum reads it back through isSectionEnabled.
void ChordsPanel::onChordsEnableChanged (float value)
{
    if (setSectionEnabled (value != 0.0f))
        refreshStrum();
}

void ChordsPanel::onArpEnableChanged (float value)
{
    const auto on = value != 0.0f;
    if (on == arpOn)
        return;
    arpOn = on;
    refreshStrum();
}

void ChordsPanel::onPositionChanged (float value)
{
    // The cast drops the fraction, so 0 and 0.5 count as zero and 1 does not. A move from 1 to 2
    // leaves the flag alone and returns early.
    const auto atZero = (int)value == 0;
    if (atZero == positionAtZero)
        return;
    positionAtZero = atZero;
    refreshStrum();
}

// Being disabled and being dimmed are separate. Arpeggiator on at position 0 disables strum at
// 0.5; at position 1 with the section on it is enabled at 1.0; with the section off and position 1
// it is still enabled, but at 0.5.
void ChordsPanel::refreshStrum()
{
    const auto disabled = arpOn && positionAtZero;
    strum.setEnabled (! disabled);
    strumAlpha = disabled || ! isSectionEnabled() ? 0.5f : 1.0f;
    strum.setAlpha (strumAlpha);
}

// The base class goes first so that the alpha written here is the last word on strum. If learning
// is still under way, strum is left as it is.
void ChordsPanel::midiLearnModeChanged (bool learnOn)
{
    MidiLearnAlphaPanel::midiLearnModeChanged (learnOn);
    if (! learnOn && ! isLearning())
        strum.setAlpha (strumAlpha);
}

// Writes strum's alpha without touching strumAlpha, so the remembered value survives a change made
// for the whole section.
void ChordsPanel::setControlsAlpha (float alpha)
{
    chordType.setAlpha (alpha);
    strum.setAlpha (alpha);
    position.setAlpha (alpha);
}

void ChordsPanel::resized()
{
    title.setBounds (12, 76, 124, 30);
    background.setGlobalPosition (35, 750);
    chordType.setGlobalPosition (44, 864);
    enable.setGlobalPosition (86, 815);
    strum.setGlobalPosition (44, 896);
    position.setGlobalPosition (44, 928);
    strum.getControl().setSize (50, 20);
}

void ChordsPanel::parentHierarchyChanged()
{
    resized();
}
} // namespace osmira::panels
