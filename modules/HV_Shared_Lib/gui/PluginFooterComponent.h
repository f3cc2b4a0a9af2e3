#pragma once

#include "HV_Shared_Lib/gui/AlertManager.h"
#include "HV_Shared_Lib/gui/CCLayoutPopupMenu.h"
#include "HV_Shared_Lib/gui/DrawableButton.h"
#include "HV_Shared_Lib/gui/HeaderComponent_LookAndFeel.h"
#include "HV_Shared_Lib/midi/MidiCCManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace halvane::gui
{
/** The editor's footer bar: Tuning knob and tuning fork, metronome and Tempo knob, Undo and Redo on
    the parameter state's undo manager, and the MIDI-learn buttons "CC", "Clear", "Load" and "Save".
    It knows no tuning or tempo values; a derived footer binds them. Message thread. */
class PluginFooterComponent : public juce::Component, public juce::ValueTree::Listener
{
public:
    static inline const juce::String clearWarningText {
        "Pressing Yes will reset every current CC assignment for every parameter. Are you sure you want to do "
        "this? If you want to remove specific CC assignments, we suggest you press No and then double click on "
        "the control to reset individual assignments."
    };

    explicit PluginFooterComponent (juce::AudioProcessorValueTreeState& state);
    ~PluginFooterComponent() override;

    /** Both pointers must outlive the footer; called once, right after construction. */
    void setMidiCCManager (MidiCCManager* manager, AlertManager* alerts);

    /** Called on every click of the tuning fork with its new state. */
    virtual void tuningButtonToggled (bool isOn) { juce::ignoreUnused (isOn); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** Asks for the file to save the live map in; replaceable so tests need no native dialog. */
    CCLayoutPopupMenu::FileAsker askForSaveFile;

    CCLayoutPopupMenu* getCCLayoutMenu() noexcept { return ccLayoutMenu.get(); }
    juce::Rectangle<float> getTempoIconBounds() const noexcept { return tempoIconBounds; }

    /** Shows or hides "Clear", "Load" and "Save" with learn mode and sets "CC" without notification. */
    void showLearnMode (bool learning);

    /** Saves the live map: asks for a file, then reports success or failure in an alert. */
    void saveLiveMap();

    juce::Slider tuningSlider;
    juce::Slider tempoSlider;
    DrawableButton tuningButton;
    DrawableButton undoButton;
    DrawableButton redoButton;
    juce::TextButton ccAssignButton;
    juce::TextButton ccClearButton;
    juce::TextButton ccLoadButton;
    juce::TextButton ccSaveButton;

protected:
    juce::AudioProcessorValueTreeState& state;
    HeaderComponent_LookAndFeel footerLookAndFeel;
    juce::DrawablePath tempoIcon;
    juce::Rectangle<float> tempoIconBounds;
    MidiCCManager* midiCCManager = nullptr;
    AlertManager* alertManager = nullptr;

    /** Lays out the left group and returns the right block (its own right edge still uncut). */
    juce::Rectangle<int> layOutLeftGroup();
    void placeAtHeight (juce::Component& component, juce::Rectangle<int> slice, int y, int height);

private:
    void showResult (const juce::String& error, const juce::String& successText);
    void openLayoutMenu();

    std::unique_ptr<juce::FileChooser> saveChooser;
    std::unique_ptr<CCLayoutPopupMenu> ccLayoutMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginFooterComponent)
};
} // namespace halvane::gui
