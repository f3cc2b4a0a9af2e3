#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::gui
{
/** Binds a slider to a parameter both ways, with undo, like the framework's slider attachment, and:
    - `connected` switches the binding at run time (both objects stay alive);
    - a locked parameter's changes do not move the slider;
    - a change made outside a drag (keys, wheel, double click) is one complete gesture, a drag one
      gesture over its whole length;
    - only the user's changes reach the parameter: the attachment's own update of the slider is
      never echoed back (so two attachments can cross-link two sliders without feedback);
    - Alt-click does not reset the slider (Alt belongs to offset editing); double click does.
    Message thread only; destroy it before its slider and its parameter. */
class SliderAttachment : private juce::Slider::Listener
{
public:
    SliderAttachment (juce::RangedAudioParameter* parameter, juce::Slider& slider, juce::UndoManager* undoManager,
                      bool useDefaultValue = false, bool connected = true);
    ~SliderAttachment() override;

    /** A slider range in plain values over the parameter's own range and curve. Its snapping turns
        a value that is not a finite number (a NaN or an infinity handed to the slider by anyone) into
        the parameter's current value: the framework's slider otherwise re-posts a NaN to itself
        forever, since a NaN never equals the value it holds, and the message thread spins. */
    static juce::NormalisableRange<double> makeSliderRange (const juce::RangedAudioParameter& parameter);

    /** Parameter to slider: moves the slider without notification, unless disconnected or locked.
        A value that is not a finite number shows the parameter's own value instead. */
    virtual void setValue (float newValue);

    /** The parameter's lock flag (false for parameters without one). */
    virtual bool getParameterFlag();

    /** Shows the parameter's current value on the slider (posted notification). */
    virtual void sendInitialUpdate();

    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

    /** The binding is active; the owner may flip it at any time. */
    bool connected = true;

    /** Forward-only mode, for a second parameter driven from one slider (a link): the slider never
        follows the parameter, and only the user's own edits of the slider (drags, wheel turns, double
        clicks, typed values: all come inside the slider's drag notifications) reach it; values set on
        the slider by anything else are never forwarded. */
    bool forwardsUserEditsOnly = false;

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::Slider& slider;
    juce::ParameterAttachment attachment;
    juce::RangedAudioParameter* parameter;
    juce::UndoManager* undoManager;
    bool ignoreCallbacks = false;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderAttachment)
};
} // namespace halvane::gui
