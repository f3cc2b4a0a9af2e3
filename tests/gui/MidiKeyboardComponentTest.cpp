/*
 * Plays an on-screen keyboard with simulated computer keys and reads the result from the
 * MidiKeyboardState it was built on. The component asks isKeyCurrentlyDown which keys are held,
 * and the fixture answers from a set. A test therefore changes the set first and then calls
 * keyStateChanged, which compares the keys and starts or stops notes.
 */
#include "HV_Shared_Lib/gui/MidiKeyboardComponent.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
class OnScreenKeyboard : public ::testing::Test
{
protected:
    OnScreenKeyboard()
    {
        keyboard.setSize (700, 100);
        keyboard.isKeyCurrentlyDown = [this] (const juce::KeyPress& key) { return held.count (key.getKeyCode()) > 0; };
    }

    // Declared before the keyboard, which refers to it for its whole life.
    halvane::MidiKeyboardState state;
    halvane::gui::MidiKeyboardComponent keyboard{state, juce::KeyboardComponentBase::horizontalKeyboard};
    std::set<int> held;
};

TEST_F (OnScreenKeyboard, ComputerKeysPlayFromTheBaseOctave)
{
    struct Case
    {
        int key;
        int octave;
        int note;
    };
    // The key 'a' plays the C of the base octave, at 12 times the octave: 72 for octave 6 and 48
    // for octave 4. The other keys add semitones to it, so ';' gives 72 + 16 = 88 and 'k' gives 48
    // + 12 = 60.
    for (const auto& c : {Case{'a', 6, 72}, Case{'w', 6, 73}, Case{';', 6, 88}, Case{'a', 4, 48}, Case{'k', 4, 60}})
    {
        SCOPED_TRACE (juce::String::charToString ((juce::juce_wchar)c.key) + " " + juce::String (c.octave));
        keyboard.setKeyPressBaseOctave (c.octave);
        held = {c.key};
        EXPECT_TRUE (keyboard.keyStateChanged (true));
        EXPECT_TRUE (state.isNoteOn (1, c.note));
        held.clear();
        EXPECT_TRUE (keyboard.keyStateChanged (false));
        EXPECT_FALSE (state.isNoteOn (1, c.note));
    }
    // A key that plays a note is reported as used, and an unmapped one is left for other
    // components.
    EXPECT_TRUE (keyboard.keyPressed (juce::KeyPress ('j')));
    EXPECT_FALSE (keyboard.keyPressed (juce::KeyPress ('z')));
}

TEST_F (OnScreenKeyboard, LosingFocusReleasesEveryHeldNote)
{
    held = {'a', 'd'};
    keyboard.keyStateChanged (true);
    EXPECT_TRUE (state.isNoteOn (1, 72));
    EXPECT_TRUE (state.isNoteOn (1, 76));

    // Both keys are still in the held set, so the notes can only end because of the lost focus.
    keyboard.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_FALSE (state.isNoteOn (1, 72));
    EXPECT_FALSE (state.isNoteOn (1, 76));
}

TEST_F (OnScreenKeyboard, ComputerKeysPlayOnItsChannelAtItsVelocity)
{
    keyboard.setMidiChannel (3);
    keyboard.setVelocity (0.5f, true);
    held = {'a'};
    keyboard.keyStateChanged (true);
    EXPECT_TRUE (state.isNoteOn (3, 72));
    EXPECT_FALSE (state.isNoteOn (1, 72));

    juce::MidiBuffer buffer;
    // The last argument lets the state add the notes played on screen to the empty buffer, where
    // channel and velocity can be read.
    state.processNextMidiBuffer (buffer, 0, 64, true);
    ASSERT_EQ (buffer.getNumEvents(), 1);
    const auto message = (*buffer.begin()).getMessage();
    EXPECT_TRUE (message.isNoteOn());
    EXPECT_EQ (message.getChannel(), 3);
    // MIDI velocity has 7 bits, so 0.5 cannot be exact: 64 / 127 is about 0.504. One step of
    // tolerance covers either rounding.
    EXPECT_NEAR (message.getFloatVelocity(), 0.5f, 1.0f / 127.0f);
}

TEST_F (OnScreenKeyboard, ItsBackgroundIsBlack)
{
    keyboard.setColour (halvane::gui::MidiKeyboardComponent::shadowColourId, juce::Colours::transparentBlack);
    keyboard.setColour (halvane::gui::MidiKeyboardComponent::keySeparatorLineColourId, juce::Colours::transparentBlack);
    keyboard.setColour (halvane::gui::MidiKeyboardComponent::whiteNoteColourId, juce::Colours::white);
    // Transparent shadows and separators do not stop the component from being opaque, but a
    // transparent white key colour does.
    EXPECT_TRUE (keyboard.isOpaque());
    keyboard.setColour (halvane::gui::MidiKeyboardComponent::whiteNoteColourId, juce::Colours::transparentWhite);
    EXPECT_FALSE (keyboard.isOpaque());

    keyboard.setAvailableRange (60, 72);
    // Notes 60 to 72 include 8 white keys, so the keys take 160 of the 700 pixels and x 650 shows
    // bare background.
    keyboard.setKeyWidth (20.0f);
    const auto image = keyboard.createComponentSnapshot (keyboard.getLocalBounds());
    // right of the last key nothing is drawn over the background
    EXPECT_EQ (image.getPixelAt (650, 50).withAlpha ((juce::uint8)255), juce::Colours::black);
}
} // namespace
