#pragma once

#include "components/LearnOverlay.h"
#include "components/FilmStrip.h"
#include "helpers/GlobalPosition.h"
#include "helpers/LayeredParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace osmira::components
{
/** A momentary image button (two frames: up, down). Unbound until its owner gives it the parameters and
    calls updateAttachment; then it edits the active layer's parameter and takes part in MIDI learn. A
    controller mapped to a button of an internal trigger parameter ("PreviousPreset", "NextPreset")
    clicks it once each time the controller rises past its middle. Message thread. */
class Button : public juce::Button,
               public MidiMappableGuiBase,
               public helpers::LayeredParameter,
               public helpers::GlobalPosition<Button>
{
public:
    enum Type
    {
        LayerDisplay = 0,
        CopyAToB,
        CopyBToA,
        Copy,
        Paste,
        Clear,
        Menu,
        ArrowUp,
        ArrowDown,
        ArrowLeft,
        ArrowRight,
        Both
    };

    Button (const juce::String& parameterID, int type);
    ~Button() override;

    /** Binds to the parameters (the frame does so for the header's preset buttons). */
    void bindToParameters (Parameters& parameters);
    void updateAttachment() override;

    void setShowToggleState (bool shouldShow);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void paintOverChildren (juce::Graphics& g) override;

    FilmStrip& getStrip() noexcept { return strip; }

    static juce::String getImageName (int type);

private:
    /** Clicks once each time a trigger's value rises past the middle. */
    void followTrigger (float normalisedValue);

    FilmStrip strip;
    bool showToggleState = false;
    std::unique_ptr<juce::ButtonParameterAttachment> attachment;
    std::unique_ptr<juce::ParameterAttachment> triggerAttachment;
    bool triggerHigh = false;
};
} // namespace osmira::components
