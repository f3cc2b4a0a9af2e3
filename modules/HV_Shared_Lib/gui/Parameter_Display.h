#pragma once

#include "HV_Shared_Lib/ptb/PatchManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace halvane::gui
{
/** The header's text display: the current patch name, or for 4 seconds after a parameter change the
    parameter's name and value, or for 4 seconds after a quick save "Patch Quick Saved".
    parameterChanged may be called on any thread; everything else runs on the message thread. */
class Parameter_Display : public juce::Component,
                          public ptb::PatchManager::Listener,
                          public juce::ValueTree::Listener,
                          public juce::AudioProcessorValueTreeState::Listener,
                          private juce::AsyncUpdater,
                          private juce::Timer
{
public:
    /** The right part: the value text, editable by a click; editing holds the value view. */
    class ParamValueLabel : public juce::Label
    {
    public:
        ParamValueLabel (Parameter_Display& display, std::atomic<juce::RangedAudioParameter*>& lastParameter);

        std::function<void()> onTextEdited;

    protected:
        void textWasEdited() override;
        void editorShown (juce::TextEditor*) override;
        void editorAboutToBeHidden (juce::TextEditor*) override;

    private:
        std::atomic<juce::RangedAudioParameter*>& lastParameter;
        Parameter_Display& display;
    };

    static constexpr int displayTimeMs = 4000;
    static constexpr int maximumNameLength = 50;
    static constexpr int maximumValueLength = 5;

    /** Both not owned; `patchManager` may be null. */
    Parameter_Display (juce::AudioProcessorValueTreeState* parameterState, ptb::PatchManager* patchManager);
    ~Parameter_Display() override;

    void resized() override;

    virtual void attachToPatchManager();
    virtual void detachFromPatchManager();
    virtual void updatePatchName();

    /** Shows the parameter of the slider (its component name is the parameter id) at its value. */
    virtual void showSliderValue (juce::Slider* slider);

    /** Any thread: shows the parameter's name and the text of this plain value. */
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    void patchLoadFinished() override;
    void patchQuickSaved (ptb::PatchManager&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;

    juce::String getNameText() const { return nameLabel.getText(); }
    juce::String getValueText() const { return valueLabel.getText(); }
    bool isValueShown() const { return valueLabel.isVisible(); }
    ParamValueLabel& getValueLabel() noexcept { return valueLabel; }

    /** Runs the 4-second timer's end now (tests and owners that drive time themselves). */
    void timerCallback() override;
    bool isTimerRunning() const noexcept { return juce::Timer::isTimerRunning(); }
    int getTimerIntervalMs() const noexcept { return juce::Timer::getTimerInterval(); }

private:
    void handleAsyncUpdate() override;
    void showText (const juce::String& text);
    void listenToPatchTree (bool shouldListen);

    juce::AudioProcessorValueTreeState* parameterState;
    ptb::PatchManager* patchManager;
    juce::Label nameLabel;
    std::atomic<bool> suppressParameterDisplay{false};
    std::atomic<juce::RangedAudioParameter*> lastParameter{nullptr};
    std::atomic<double> lastValue{0.0};
    juce::String displayedText;
    juce::Font font;
    ParamValueLabel valueLabel;
    juce::ValueTree patchTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Parameter_Display)
};
} // namespace halvane::gui
