#pragma once

#include "HV_Shared_Lib/gui/PluginHeaderComponent.h"
#include "browser/PatchBrowser.h"
#include "editor/PresetDisplay.h"

#include <memory>

namespace osmira::components
{
/** The instrument's header: the toolkit header plus the Collapse/Extend toggle of the extended
    layout and two invisible buttons over the arrows, bound to the parameters "PreviousPreset" and
    "NextPreset", so automation and MIDI learn can step through the patches. Message thread. */
class PluginHeader : public halvane::gui::PluginHeaderComponent<PresetDisplay, PatchBrowser>
{
public:
    static inline const juce::Identifier extendedModeId { "extendedMode" };

    explicit PluginHeader (juce::AudioProcessorValueTreeState& state);
    ~PluginHeader() override;

    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** Flips "extendedMode" as one undoable step. */
    void toggleLayout();

    /** Clicks the arrow below once per rising edge of its parameter (a controller's 127 then 0 steps once). */
    class PresetStepButton : public juce::Button
    {
    public:
        /** `parameter` may be null (then only clicks step). */
        PresetStepButton (juce::RangedAudioParameter* parameter, const juce::String& parameterId, juce::Button& target);
        void paintButton (juce::Graphics&, bool, bool) override {}

    private:
        void parameterValueChanged (float value);

        juce::Button& target;
        std::unique_ptr<juce::ParameterAttachment> attachment;
        bool isHigh = false;
    };

    halvane::gui::DrawableButton layoutButton;
    PresetStepButton previousPresetButton;
    PresetStepButton nextPresetButton;
};
} // namespace osmira::components
