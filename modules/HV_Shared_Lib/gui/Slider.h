#pragma once

#include "HV_Shared_Lib/gui/MidiMappable_GUI_Base.h"
#include "HV_Shared_Lib/parameters/AsyncAudioParameterListener.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace halvane::gui
{
/** Base of the editor's slider-like controls: defaults that suit image-strip knobs, MIDI learn,
    snapping to musical time divisions while a sync parameter is on, and modifier-key predicates.
    Message thread only. */
class Slider : public juce::Slider,
               public juce::DragAndDropTarget,
               public juce::ValueTree::Listener,
               public juce::Timer,
               public MidiMappable_GUI_Base
{
public:
    using ModifierPredicate = std::function<bool (const juce::ModifierKeys&)>;

    Slider();
    ~Slider() override;

    virtual void setValueTreeState (juce::AudioProcessorValueTreeState* state) { valueTreeState = state; }

    /** True when stepping is enabled and the stepping predicate holds for these keys. */
    virtual bool isModifierActive (const juce::ModifierKeys& keys);

    /** Makes the slider's values time divisions (`values` ascending). With a sync parameter the
        snapping follows it: on when it is not 0 (and the value jumps to the nearest division at
        once), off when it is 0. The scroll wheel is switched off in every case. */
    virtual void setIsTimebaseSlider (bool isTimebase, std::vector<float> values, juce::RangedAudioParameter* syncParameter);

    /** Switches snapping; switching it on re-snaps the current value with a synchronous notification. */
    virtual void setTimebaseSnapping (bool shouldSnap);

    /** The nearest division while snapping (unless Shift is held), else the value (floored while a
        stepping modifier is active). */
    double snapValue (double attemptedValue, juce::Slider::DragMode dragMode) override;

    bool isTimebaseSnapping() const noexcept { return timebaseSnapping; }

    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDropped (const SourceDetails&) override {}
    void timerCallback() override {}

    /** The element of ascending `values` nearest to `value`, the upper one on a tie. */
    static float nearestValue (const std::vector<float>& values, float value);

protected:
    enum class Modifiers
    {
        ctrl,
        rightButton,
        alt
    };

    /** Makes `predicate` test one modifier. */
    void setModifier (Modifiers modifier, ModifierPredicate& predicate);

    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    bool steppingEnabled = false;
    bool isTimebaseSlider = false;
    bool timebaseSnapping = false;
    AsyncAudioParameterListener syncListener;
    std::vector<float> timebaseValues;
    ModifierPredicate steppingModifier = [] (const juce::ModifierKeys&) { return false; };
    ModifierPredicate dragModifier = [] (const juce::ModifierKeys&) { return false; };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Slider)
};
} // namespace halvane::gui
