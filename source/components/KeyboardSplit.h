#pragma once

#include "HV_Shared_Lib/parameters/AsyncAudioParameterListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace osmira
{
class Parameters;
}

namespace osmira::components
{
class Keyboard;

/** The split-point marker over the keyboard: a thumb at the left edge of the split note's key (the
    right edge of key 96 for a split above the keyboard), dragged along the keys to set the split
    note. Shown, and draggable, only while the layer mode is Split. Its parent calls resized() after
    placing the keyboard, and the marker places itself in a strip above it. Message thread. */
class KeyboardSplit : public juce::Component
{
public:
    KeyboardSplit (juce::String parameterID, Parameters& parameters, Keyboard& keyboard);
    ~KeyboardSplit() override;

    /** Moves the thumb to the note's key edge (the note clamped to 0..127). */
    void setSplitNote (int note);
    int getSplitNote() const noexcept { return splitNote; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;

    juce::ImageComponent& getThumb() noexcept { return thumb; }

private:
    void setNote (int note);

    Keyboard& keyboard;
    juce::String parameterID;
    juce::ImageComponent thumb;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    halvane::AsyncAudioParameterListener layerModeListener;
    int splitNote = 60;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE (KeyboardSplit)
};
} // namespace osmira::components
