/*
 * Shows one layer's arpeggiator settings at a time and follows the active layer. A layer change
 * arrives in activeLayerChanged, which retitles the page and binds enableListener to that layer's
 * switch; the switch's value then sets the section state. The constructor runs the same path once
 * by hand, so the first binding needs no special code. The title helpers are static because the
 * chord page uses them too.
 */
#include "panels/ArpPanel.h"

#include "helpers/MidiLearnLookup.h"
#include "lookandfeel/Colours.h"
#include "lookandfeel/Fonts.h"
#include "parameters/Parameters.h"

namespace osmira::panels
{
using components::Dropdown;
using components::Slider;

// The title lets mouse clicks through to whatever lies beneath it, and starts out with layer 1's
// letter and colour.
void ArpPanel::setUpTitle (juce::Label& title, const juce::String& word)
{
    title.setName (word);
    title.setFont (lookandfeel::makeHeadingFont());
    title.setJustificationType (juce::Justification::centred);
    title.setInterceptsMouseClicks (false, false);
    showLayerInTitle (title, word, 1);
}

void ArpPanel::showLayerInTitle (juce::Label& title, const juce::String& word, int layer)
{
    title.setText (word + (layer == 1 ? " A" : " B"), juce::dontSendNotification);
    title.setColour (juce::Label::textColourId, layer == 2 ? colours::layerB : colours::layerA);
}

ArpPanel::ArpPanel (Parameters& params)
    : MidiLearnAlphaPanel (helpers::getMidiCCManager (params)), parameters (params), background ("backgrounds/arp-chord.png"),
      enable ("ArpEnable", components::ToggleButton::ArpChordEnable, params),
      rate ("RATE", 1, "ArpRate", Dropdown::TextNarrow, params),
      octaveRange ("OCTAVE", 1, "ArpOctave", Dropdown::TextNarrow, params),
      gateLength ("GATE", 1, "ArpGateLength", Slider::ValueField, params),
      swing ("SWING", 1, "ArpSwing", Slider::ValueField, params), mode ("MODE", 1, "ArpMode", Dropdown::ModeStrip, params),
      pattern ("PATTERN", 1, "ArpPattern", Dropdown::TextNarrow, params),
      chance ("CHANCE", 1, "ArpChance", Slider::ValueField, params)
{
    setUpTitle (title, "ARPEGGIO");

    parameters.getActiveLayerManager().addLayerListener (this);

    // Added first so that it lies behind the controls, since later children are drawn in front.
    addAndMakeVisible (background);
    addAndMakeVisible (title);
    addAndMakeVisible (enable);
    for (auto* control :
         std::initializer_list<juce::Component*>{&rate, &octaveRange, &gateLength, &swing, &mode, &pattern, &chance})
        addAndMakeVisible (control);

    // The callback must be in place before activeLayerChanged binds a parameter, or the value
    // delivered on binding would have nowhere to go.
    enableListener.setCallback ([this] (float value) { onArpEnableChanged (value); });
    activeLayerChanged (1);
}

// The layer manager holds a pointer to this panel and the listener's callback captures it, so both
// ties are cut before the members go.
ArpPanel::~ArpPanel()
{
    parameters.getActiveLayerManager().removeLayerListener (this);
    enableListener.detach();
}

void ArpPanel::activeLayerChanged (int layer)
{
    showLayerInTitle (title, "ARPEGGIO", layer);
    repaint();

    // If the layer has no such parameter, the listener stays on the one it had.
    if (auto* enableParameter = parameters.getParameter ("ArpEnable", layer))
        enableListener.setParameter (enableParameter);
}

void ArpPanel::onArpEnableChanged (float value)
{
    setSectionEnabled (value != 0.0f);
}

// The enable switch, title and background are left out, so the switch that turns the section back
// on keeps its full opacity.
void ArpPanel::setControlsAlpha (float alpha)
{
    for (auto* control :
         std::initializer_list<juce::Component*>{&rate, &octaveRange, &gateLength, &swing, &mode, &pattern, &chance})
        control->setAlpha (alpha);
}

// The title is placed in the panel's own coordinates, the rest through setGlobalPosition. The rows
// from rate to chance are 34 apart, from 864 to 1068.
void ArpPanel::resized()
{
    title.setBounds (12, 76, 124, 30);
    background.setGlobalPosition (35, 750);
    enable.setGlobalPosition (86, 815);
    rate.setGlobalPosition (44, 864);
    octaveRange.setGlobalPosition (44, 898);
    gateLength.setGlobalPosition (44, 932);
    swing.setGlobalPosition (44, 966);
    mode.setGlobalPosition (44, 1000);
    pattern.setGlobalPosition (44, 1034);
    chance.setGlobalPosition (44, 1068);

    // Sizes the inner controls, not the labelled wrappers around them.
    for (auto* control : std::initializer_list<juce::Component*>{&octaveRange.getControl(), &gateLength.getControl(),
                                                                 &swing.getControl(), &chance.getControl()})
        control->setSize (50, 20);
}

void ArpPanel::parentHierarchyChanged()
{
    resized();
}
} // namespace osmira::panels
