/*
 * Builds the reverb controls from a layout table and links the preset selector to a property of
 * the instance settings. A choice by the user is written to the settings tree, while a change made
 * elsewhere comes back through the tree callback and updates the selector. Both directions are
 * kept from echoing: the write leaves out this listener, and the update sends no notification.
 */
#include "panels/ReverbPanel.h"

#include "panels/EffectPanelStyle.h"
#include "parameters/EnumerationConverters.h"
#include "parameters/Parameters.h"

namespace osmira::panels
{
namespace
{
using components::Dropdown;
} // namespace

// The same table creates the knobs in the constructor and places them in resized, so its order is
// also the order of the knobs vector.
const std::vector<EffectPanelStyle::KnobSpec>& ReverbPanel::getKnobLayout()
{
    static const std::vector<EffectPanelStyle::KnobSpec> layout {
        { "PRE", "ReverbPredelay", 24, 64 },   { "SIZE", "ReverbSize", 122, 64 },     { "FREQ", "ReverbModFreq", 220, 64 },
        { "DEPTH", "ReverbModDpth", 318, 64 }, { "DECAY", "ReverbDecay", 122, 160 }, { "FILTER", "ReverbFilter", 220, 160 },
        { "LEVEL", "ReverbLevel", 318, 160 },
    };
    return layout;
}

ReverbPanel::ReverbPanel (Parameters& params, InstanceSettings& instanceSettings)
    : FxBasePanel (params, instanceSettings, InstanceSettings::lockFx4, "FxReverbEnableA", "FxReverbEnableB", {}),
      knobs (EffectPanelStyle::makeKnobs (getKnobLayout(), params)),
      preset ("PRESET", 0, {}, Dropdown::ReverbPresetStrip, params),
      settings (instanceSettings.getTree())
{
    background.setLayoutSize (EffectPanelStyle::backgroundSize);
    background.setImage (EffectPanelStyle::background);
    setSize (EffectPanelStyle::backgroundSize.x, EffectPanelStyle::backgroundSize.y);
    setTitle ("Reverb");
    EffectPanelStyle::styleGroupLabel (modLabel, "MOD");

    auto& presetControl = preset.getControl();
    // Presets are whole indices from 0, so the highest one is the count less one.
    presetControl.setRange (0.0, InstanceSettings::numReverbPresets - 1, 1.0);
    presetControl.textFromValueFunction = utils::scaling::fx::reverbPresetStringFromValue();
    presetControl.valueFromTextFunction = utils::scaling::fx::reverbPresetValueFromString();
    // Leaving this listener out keeps the panel's own write from coming back through
    // valueTreePropertyChanged.
    presetControl.onValueChange = [this] { settings.setPropertyExcludingListener (this, InstanceSettings::reverbPreset, (int) preset.getControl().getValue(), nullptr); };
    // Runs once the range and text functions are in place, so the stored index is shown with them.
    showStoredPreset();
    settings.addListener (this);

    addAndMakeVisible (bindingLine);
    addAndMakeVisible (modLabel);
    for (auto& knob : knobs)
        addAndMakeVisible (*knob);
    addAndMakeVisible (preset);
}

ReverbPanel::~ReverbPanel()
{
    settings.removeListener (this);
}

void ReverbPanel::showStoredPreset()
{
    // Without a stored property the first preset, 0, is shown. Suppressing the notification keeps
    // onValueChange from writing the value back.
    preset.getControl().setValue ((int) settings.getProperty (InstanceSettings::reverbPreset, 0), juce::dontSendNotification);
}

void ReverbPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Follows the stored preset when it changes elsewhere (a restore), without choosing it again.
    if (tree == settings && property == InstanceSettings::reverbPreset)
        showStoredPreset();
}

void ReverbPanel::resized()
{
    layoutHeader();
    EffectPanelStyle::placeKnobs (getKnobLayout(), knobs);
    EffectPanelStyle::placeAtAnchor (preset, 24, 159);
    bindingLine.setTopLeftPosition (252, 57);
    // The label follows the line's x: 252 + 21 puts it at 273.
    modLabel.setBounds (bindingLine.getX() + 21, 46, 58, 20);
}
} // namespace osmira::panels
