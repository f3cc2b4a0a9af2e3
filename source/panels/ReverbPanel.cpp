#include "panels/ReverbPanel.h"

#include "panels/EffectPanelStyle.h"
#include "parameters/EnumerationConverters.h"
#include "parameters/Parameters.h"

namespace osmira::panels
{
namespace
{
using components::Dropdown;
using components::Slider;
} // namespace

ReverbPanel::ReverbPanel (Parameters& params, InstanceSettings& instanceSettings)
    : FxBasePanel (params, instanceSettings, InstanceSettings::lockFx4, "FxReverbEnableA", "FxReverbEnableB", {}),
      preDelay ("PRE", 0, "ReverbPredelay", Slider::VectorKnob, params),
      size ("SIZE", 0, "ReverbSize", Slider::VectorKnob, params),
      frequency ("FREQ", 0, "ReverbModFreq", Slider::VectorKnob, params),
      depth ("DEPTH", 0, "ReverbModDpth", Slider::VectorKnob, params),
      preset ("PRESET", 0, {}, Dropdown::ReverbPresetStrip, params),
      decay ("DECAY", 0, "ReverbDecay", Slider::VectorKnob, params),
      filter ("FILTER", 0, "ReverbFilter", Slider::VectorKnob, params),
      level ("LEVEL", 0, "ReverbLevel", Slider::VectorKnob, params),
      settings (instanceSettings.getTree())
{
    background.setImage (EffectPanelStyle::background);
    setSize (background.getWidth(), background.getHeight());
    setTitle ("Reverb");
    EffectPanelStyle::styleGroupLabel (modLabel, "MOD");

    auto& presetControl = preset.getControl();
    presetControl.setRange (0.0, InstanceSettings::numReverbPresets - 1, 1.0);
    presetControl.textFromValueFunction = utils::scaling::fx::reverbPresetStringFromValue();
    presetControl.valueFromTextFunction = utils::scaling::fx::reverbPresetValueFromString();
    presetControl.onValueChange = [this] { settings.setPropertyExcludingListener (this, InstanceSettings::reverbPreset, (int) preset.getControl().getValue(), nullptr); };
    showStoredPreset();
    settings.addListener (this);

    for (juce::Component* child : std::initializer_list<juce::Component*> { &bindingLine, &modLabel, &preDelay, &size, &frequency, &depth,
                                                                            &preset, &decay, &filter, &level })
        addAndMakeVisible (child);
}

ReverbPanel::~ReverbPanel()
{
    settings.removeListener (this);
}

void ReverbPanel::showStoredPreset()
{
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
    EffectPanelStyle::placeAtAnchor (preDelay, 24, 64);
    EffectPanelStyle::placeAtAnchor (size, 122, 64);
    EffectPanelStyle::placeAtAnchor (frequency, 220, 64);
    EffectPanelStyle::placeAtAnchor (depth, 318, 64);
    EffectPanelStyle::placeAtAnchor (preset, 24, 159);
    EffectPanelStyle::placeAtAnchor (decay, 122, 160);
    EffectPanelStyle::placeAtAnchor (filter, 220, 160);
    EffectPanelStyle::placeAtAnchor (level, 318, 160);
    bindingLine.setTopLeftPosition (252, 57);
    modLabel.setBounds (bindingLine.getX() + 21, 46, 58, 20);
    for (auto* knob : { &preDelay, &size, &frequency, &depth, &decay, &filter, &level })
        knob->getControl().updateModulationOverlayBounds();
}
} // namespace osmira::panels
