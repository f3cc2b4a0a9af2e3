#pragma once

#include "HV_Shared_Lib/gui/DisplayPoll.h"
#include "HV_Shared_Lib/gui/PluginFooterComponent.h"
#include "dsp/DawSyncHandler.h"
#include "processor/GlobalTuningProvider.h"


namespace osmira::components
{
/** The instrument's footer: the footer bar's knobs bound to the global tuning (430 to 450 Hz, kept
    as "referenceToneTuning") and to the tempo, the tuning fork switching the reference tone, and an
    "MPE" toggle for this instance. Tempo and tuning changes from the audio side reach the knobs
    through the listeners' atomic copies, which the footer reads at the window's vertical blanks (a few
    times a second while they rest), so a restored state appears within a fifth of a second and the audio
    thread never posts or locks. Message thread, except
    tempoChanged and tuningChanged, which do nothing beyond the handlers' own atomic stores. */
class PluginFooter : public halvane::gui::PluginFooterComponent,
                     public osmira::dsp::DawSyncHandler::Listener,
                     public GlobalTuningProvider::Listener
{
public:
    static constexpr double minimumTuning = 430.0, maximumTuning = 450.0, defaultTuning = 440.0;
    static constexpr double minimumTempo = 30.0, maximumTempo = 500.0, defaultTempo = 120.0;
    static inline const juce::Colour mpeOnTextColour { 0xff2bda74 };

    explicit PluginFooter (juce::AudioProcessorValueTreeState& state);
    ~PluginFooter() override;

    void setGlobalTuningProvider (GlobalTuningProvider& provider);

    void tuningButtonToggled (bool isOn) override;
    void tempoChanged (double bpm) override;
    void tuningChanged (GlobalTuningProvider::TuningState newState) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void resized() override;

    /** Shows the tempo and tuning the audio side last handed over (each tick of the display poll); true
        when either changed. */
    bool showAudioSideState();

    /** Outlines the MPE button only under the mouse or while pressed. */
    class MpeButtonLookAndFeel : public halvane::gui::HeaderComponent_LookAndFeel
    {
    public:
        void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                   bool isMouseOverButton, bool isButtonDown) override;
    };

    juce::TextButton mpeButton;

private:

    juce::ValueTree* instanceSettings = nullptr;
    juce::ValueTree* userSettings = nullptr;
    osmira::dsp::DawSyncHandler* dawSyncHandler = nullptr;
    GlobalTuningProvider* globalTuningProvider = nullptr;
    GlobalTuningProvider::TuningState shownTuning;
    double shownTempo = 0.0;
    MpeButtonLookAndFeel mpeButtonLookAndFeel;
    halvane::gui::DisplayPoll displayPoll { *this, [this] { return showAudioSideState(); } };
};
} // namespace osmira::components
