#pragma once

#include "panels/EffectPanelStyle.h"
#include "panels/FxBasePanel.h"

namespace osmira::panels
{
/** The Reverb's panel: pre-delay, size, modulation, decay, filter and level, and the preset selector,
    which writes the instance setting "reverbPreset" (the reverbs apply the preset) and shows the stored
    preset, also after a restore. Message thread. */
class ReverbPanel : public FxBasePanel, private juce::ValueTree::Listener
{
public:
    ReverbPanel (Parameters& parameters, InstanceSettings& instanceSettings);
    ~ReverbPanel() override;

    void resized() override;

    /** The knobs in the order PRE, SIZE, FREQ, DEPTH, DECAY, FILTER, LEVEL, and their layout. */
    static const std::vector<EffectPanelStyle::KnobSpec>& getKnobLayout();
    std::vector<std::unique_ptr<EffectPanelStyle::Knob>> knobs;
    components::Labeled<components::Dropdown> preset;
    juce::Label modLabel;
    components::Image bindingLine { "misc/binding-line.png" };

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void showStoredPreset();

    juce::ValueTree settings;
};
} // namespace osmira::panels
