#pragma once

#include "HV_Shared_Lib/gui/DisplayPoll.h"
#include "HV_Shared_Lib/midi/MidiKeyboardState.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>

namespace halvane::gui
{
/** The on-screen MIDI keyboard of the maker library: the framework's keyboard component rebuilt on
    halvane::MidiKeyboardState, which the processor merges into its MIDI input. Same operations,
    colour ids and defaults as juce::MidiKeyboardComponent; the background is filled black. Keys of
    the computer keyboard ("awsedftgyhujkolp;" from the base octave) play notes while it has focus.
    Message thread; the state's listener calls may come from any thread and only raise a flag that
    the window's next vertical blank picks up (some 30 times a second while keys change). */
class MidiKeyboardComponent : public juce::KeyboardComponentBase, public halvane::MidiKeyboardState::Listener
{
public:
    enum ColourIds
    {
        whiteNoteColourId = 0x1005000,
        blackNoteColourId = 0x1005001,
        keySeparatorLineColourId = 0x1005002,
        mouseOverKeyOverlayColourId = 0x1005003,
        keyDownOverlayColourId = 0x1005004,
        textLabelColourId = 0x1005005,
        shadowColourId = 0x1005006
    };

    static constexpr int maxMouseSources = 32;

    MidiKeyboardComponent (halvane::MidiKeyboardState& state, juce::KeyboardComponentBase::Orientation orientation);
    ~MidiKeyboardComponent() override;

    void setVelocity (float velocity, bool useMousePositionForVelocity);
    float getVelocity() const noexcept { return velocity; }

    /** The channel (1..16) of the notes played here. */
    void setMidiChannel (int midiChannelNumber);
    int getMidiChannel() const noexcept { return midiChannel; }

    /** Bit n shows notes of channel n + 1. */
    void setMidiChannelsToDisplay (int midiChannelMask);
    int getMidiChannelsToDisplay() const noexcept { return midiInChannelMask; }

    void clearKeyMappings();
    void setKeyPressForNote (const juce::KeyPress& key, int midiNoteOffsetFromC);
    void removeKeyPressForNote (int midiNoteOffsetFromC);
    void setKeyPressBaseOctave (int newOctaveNumber);
    int getKeyPressBaseOctave() const noexcept { return keyMappingOctave; }

    virtual void drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                juce::Colour lineColour, juce::Colour textColour);
    virtual void drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                juce::Colour noteFillColour);
    virtual bool mouseDownOnKey (int midiNoteNumber, const juce::MouseEvent& e);
    virtual bool mouseDraggedToKey (int midiNoteNumber, const juce::MouseEvent& e);
    virtual void mouseUpOnKey (int midiNoteNumber, const juce::MouseEvent& e);
    virtual juce::String getWhiteNoteText (int midiNoteNumber);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    /** Redraws the keys whose state changed since the last call; false when nothing was pending. */
    virtual bool refreshHeldKeys();
    /** Any thread: called after a note changed, so the keys show it soon. */
    void showPendingKeysSoon();
    bool keyStateChanged (bool isKeyDown) override;
    bool keyPressed (const juce::KeyPress&) override;

    /** Releases the notes held by keys of the computer keyboard (an owner that plays them for this
        keyboard calls it when the keys stop reaching it). */
    void releaseKeyPressNotes();
    void focusLost (FocusChangeType) override;
    void colourChanged() override;

    void handleNoteOn (halvane::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (halvane::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;

    /** Whether a key of the computer keyboard is held now; the framework's key state by default
        (tests replace it). */
    std::function<bool (const juce::KeyPress&)> isKeyCurrentlyDown = [] (const juce::KeyPress& key)
    { return key.isCurrentlyDown(); };

protected:
    void drawKeyboardBackground (juce::Graphics& g, juce::Rectangle<float> area) override;
    void drawWhiteKey (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area) override;
    void drawBlackKey (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area) override;

    /** Releases every note held by the computer keyboard or a mouse source. */
    void resetAnyKeysInUse();

    /** Follows one mouse source (index 0..31) to `position`, playing and releasing notes as it goes. */
    virtual void updateNoteUnderMouse (juce::Point<float> position, bool isDown, int sourceIndex);
    void updateNoteUnderMouse (const juce::MouseEvent& e, bool isDown);
    void repaintNote (int midiNoteNumber);

    halvane::MidiKeyboardState& state;
    int midiChannel = 1;
    int midiInChannelMask = 0xffff;
    int keyMappingOctave = 6;
    float velocity = 1.0f;
    bool useMousePositionForVelocity = true;
    juce::Array<int> mouseOverNotes, mouseDownNotes;
    juce::Array<juce::KeyPress> keyPresses;
    juce::Array<int> keyPressNotes;
    juce::BigInteger keysPressed, keysCurrentlyDrawnDown;
    std::atomic<bool> noPendingUpdates{true};
    DisplayPoll displayPoll { *this, [this] { return refreshHeldKeys(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiKeyboardComponent)
};
} // namespace halvane::gui
