/*
 * Builds the row of picture keys and turns mouse movement into note-on and note-off calls on the
 * shared keyboard state. The key components cover the whole keyboard and do the painting, while
 * this class finds the key under a point by asking their masks. Two arrays indexed by mouse source
 * remember the note hovered and the note held, which lets several pointers share a key. Drawing
 * follows separately: refreshHeldKeys() reads the state back and repaints.
 */
#include "components/Keyboard.h"

#include "editor/GuiResources.h"

#include <cmath>

namespace osmira::components
{
namespace
{
juce::ValueTree readLayout()
{
    if (const auto xml = GuiResources::getFileSource().readXml ("keyboard/config.xml"))
        return juce::ValueTree::fromXml (*xml);
    return {};
}
} // namespace

Keyboard::Keyboard (halvane::MidiKeyboardState& keyboardState)
    : halvane::gui::MidiKeyboardComponent (keyboardState, juce::KeyboardComponentBase::horizontalKeyboard)
{
    const auto layout = readLayout();
    keys.reserve ((size_t)numKeys);
    // Key numbers in the layout start at 1, so note 36 is key 1 and note 60 is key 25.
    for (int note = lowestNote; note <= highestNote; ++note)
    {
        keys.push_back (std::make_unique<KeyboardKey> (*this, note, note - lowestNote + 1, layout));
        addAndMakeVisible (*keys.back());
    }

    setAvailableRange (lowestNote, highestNote);
    setKeyPressBaseOctave (4);
    // Runs resized() with the keys already created, which gives them their bounds.
    setSize (2223, 413);
    // The range has 36 white keys, and 36 x 61.6 = 2217.6 nearly fills the 2223 pixels.
    setKeyWidth (61.6f);
    setBlackNoteLengthProportion (0.64f);
    // The keys paint everything, and not every pixel: never opaque.
    setOpaque (false);
}

Keyboard::~Keyboard() = default;

void Keyboard::resized()
{
    for (auto& key : keys)
        key->setBounds (getLocalBounds());
}

void Keyboard::paint (juce::Graphics&) {}

void Keyboard::colourChanged()
{
    setOpaque (false);
    repaint();
}

void Keyboard::mouseDown (const juce::MouseEvent& e)
{
    // The qualified name is needed: the three-argument override in this class hides the base
    // overload that takes an event.
    MidiKeyboardComponent::updateNoteUnderMouse (e, true);
}

void Keyboard::mouseDrag (const juce::MouseEvent& e)
{
    MidiKeyboardComponent::updateNoteUnderMouse (e, true);
}

void Keyboard::mouseUp (const juce::MouseEvent& e)
{
    MidiKeyboardComponent::updateNoteUnderMouse (e, false);
}

// Keys share the keyboard's origin and size, so the position is passed on unconverted.
int Keyboard::getNoteAt (juce::Point<int> position) const
{
    for (const auto& key : keys)
        if (key->hitMaskContains (position))
            return key->getNote();
    return -1;
}

bool Keyboard::isNoteDown (int note) const noexcept
{
    return state.isNoteOnForChannels (0xffff, note);
}

KeyboardKey* Keyboard::getKey (int note) const noexcept
{
    if (note < lowestNote || note > highestNote)
        return nullptr;
    return keys[(size_t)(note - lowestNote)].get();
}

void Keyboard::updateNoteUnderMouse (juce::Point<float> position, bool isDown, int sourceIndex)
{
    if (!juce::isPositiveAndBelow (sourceIndex, maxMouseSources))
        return;

    // Rounding down keeps -0.5 outside at -1; a plain cast would turn it into column 0.
    const auto note = getNoteAt ({(int)std::floor (position.x), (int)std::floor (position.y)});
    if (note != mouseOverNotes.getUnchecked (sourceIndex))
        mouseOverNotes.set (sourceIndex, note);

    const auto held = mouseDownNotes.getUnchecked (sourceIndex);
    const auto release = [this, sourceIndex, held]
    {
        // This source's slot is cleared first, so that contains() finds the note only if another
        // source still holds it.
        mouseDownNotes.set (sourceIndex, -1);
        if (!mouseDownNotes.contains (held))
            state.noteOff (midiChannel, held, 1.0f);
    };

    if (!isDown)
    {
        if (held >= 0)
            release();
        return;
    }

    // Moving within the held key does not strike it again.
    if (note == held)
        return;
    if (held >= 0)
        release();
    if (note >= 0)
    {
        // Always recorded, so the note lasts until the last source on it lets go.
        const auto heldElsewhere = mouseDownNotes.contains (note);
        // The search above has to come before this line, or it would find this source's own entry
        // and no note would sound.
        mouseDownNotes.set (sourceIndex, note);
        if (!heldElsewhere)
            state.noteOn (midiChannel, note, 1.0f);
    }
}

bool Keyboard::refreshHeldKeys()
{
    // The flag is set before the notes are read, so if it is cleared during the loop the next call
    // refreshes again.
    if (noPendingUpdates.exchange (true))
        return false;

    for (int note = lowestNote; note <= highestNote; ++note)
    {
        const auto on = state.isNoteOnForChannels (midiInChannelMask, note);
        auto* key = getKey (note);
        key->setBlackKeyAsset (on ? 1 : 0);
        // The key component is as large as the keyboard, so the repaint is limited to where its
        // pictures lie.
        key->repaint (key->getDrawnArea());
        keysCurrentlyDrawnDown.setBit (note, on);
    }

    return true;
}
} // namespace osmira::components
