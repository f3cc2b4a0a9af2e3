#pragma once

#include "HV_Shared_Lib/gui/DisplayPoll.h"
#include "HV_Shared_Lib/parameters/AsyncAudioParameterListener.h"
#include "helpers/LayeredParameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace osmira
{
class ParameterBase;
}

namespace osmira::components
{
/** A transparent ring over a knob of a cross-modulated parameter: the amount arc of its cross-mod LFO
    and envelope, the dot of the value the engine applies now, the dot of the layer synth's live value
    (fifteen main parameters), and the frame of the selected cross-mod target. A press on the knob makes
    its parameter the selected target ("selectedXmodParamId"). While its parameter is cross-modulated it
    reads the audio side's atomics on the window's vertical blanks (some 30 times a second while the values move, a
    few times a second while they rest, never off screen). Message thread. */
class ModulationOverlay : public juce::Component,

                          private juce::ValueTree::Listener,
                          public helpers::LayeredParameter
{
public:
    ModulationOverlay (juce::Component& slider, Parameters& parameters, juce::String parameterID);
    ~ModulationOverlay() override;

    void updateAttachment() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** The amount arc in degrees clockwise from twelve o'clock, clamped to the knob's sweep. */
    juce::Range<float> getAmountArcDegrees() const;
    /** Where the modulated-value and live-value dots stand, as proportions of the knob's sweep. */
    float getModulatedProportion() const;
    float getLiveProportion() const;

    bool hasModulation() const;
    bool isPolling() const { return displayPoll.isRunning(); }
    bool isSelectedTarget() const noexcept { return isXmodTarget; }
    bool hasLiveValue() const noexcept { return liveIndex.has_value(); }
    float getLiveValue() const noexcept { return liveValue; }

    /** The column of a base id in the live-value table. */
    static std::optional<int> getLiveValueIndex (const juce::String& baseId);

    float valueProportion = 0.0f;
    juce::Rectangle<float> ringBounds;

    /** One polling step: reads the applied and live values; true when a dot moved. */
    bool poll();

private:
    void visibilityChanged() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    juce::Colour getColour() const;
    void drawTargetFrame (juce::Graphics& g, float inset) const;
    juce::Rectangle<int> getDotsArea() const;

    juce::Component& slider;
    juce::ValueTree instanceSettings;
    juce::ValueTree userSettings;
    bool isXmodTarget = true;
    bool extendedMode = true;
    float modulatedValue = 0.0f;
    float xlfoAmount = 0.0f;
    float xadsrAmount = 0.0f;
    float liveValue = 0.0f;
    int layer = 0;
    juce::NormalisableRange<float> range { 0.0f, 1.0f };
    const ParameterBase* engineSource = nullptr;
    std::optional<int> liveIndex;
    halvane::AsyncAudioParameterListener xlfoAmountListener;
    halvane::AsyncAudioParameterListener xadsrAmountListener;
    halvane::gui::DisplayPoll displayPoll { *this, [this] { return poll(); } };
};
} // namespace osmira::components
