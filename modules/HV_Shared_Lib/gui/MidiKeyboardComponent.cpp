/*
 * Turns mouse and computer-key input into note-on and note-off calls on a shared keyboard state,
 * and paints the keys from that same state. Input handlers don't mark keys as pressed on screen:
 * the state's note callbacks clear noPendingUpdates, and refreshHeldKeys later compares the state
 * with what was last drawn and repaints the differences. Notes held by the mouse and by computer
 * keys are tracked separately, so that each can be released when its input ends or is reset. Held
 * notes must be released before the channel or the key mapping changes.
 */
#include "MidiKeyboardComponent.h"

namespace halvane::gui
{
// The state is kept by reference and is still used in the destructor, so it must outlive this
// component.
MidiKeyboardComponent::MidiKeyboardComponent (halvane::MidiKeyboardState& stateToUse, Orientation orientationToUse)
    : juce::KeyboardComponentBase (orientationToUse), state (stateToUse)
{
    state.addListener (this);

    // The literal's terminating zero takes part too (note 17), as in the framework's own mapping.
    int note = 0;
    // The position in the string is the distance in semitones from C: a is 0, w is 1, s is 2 and k
    // is 12, one octave up.
    for (char c : "awsedftgyhujkolp;")
        setKeyPressForNote ({c, 0, 0}, note++);

    // One slot per mouse source, with -1 for no note. The slots must exist before the first mouse
    // event, because updateNoteUnderMouse reads them without a bounds check.
    mouseOverNotes.insertMultiple (0, -1, maxMouseSources);
    mouseDownNotes.insertMultiple (0, -1, maxMouseSources);

    // Called by hand to set the initial opacity, since the framework calls it only when a colour
    // changes later.
    colourChanged();
    setWantsKeyboardFocus (true);
    displayPoll.start();
}

MidiKeyboardComponent::~MidiKeyboardComponent()
{
    // The poll stops and the listener is removed while the members they work with still exist.
    displayPoll.stop();
    state.removeListener (this);
}

// With useMousePosition on, the velocity scales the value taken from the mouse position: 0.8 here
// and 0.5 on the key play 0.4. Notes from computer keys use the plain velocity in either mode.
void MidiKeyboardComponent::setVelocity (float newVelocity, bool useMousePosition)
{
    velocity = newVelocity;
    useMousePositionForVelocity = useMousePosition;
}

void MidiKeyboardComponent::setMidiChannel (int midiChannelNumber)
{
    jassert (midiChannelNumber > 0 && midiChannelNumber <= 16);
    if (midiChannel != midiChannelNumber)
    {
        // Note-offs are sent on midiChannel, so held notes must end before it changes; otherwise
        // they would keep sounding on the old channel. The jlimit below covers builds without
        // assertions, where 17 becomes 16.
        resetAnyKeysInUse();
        midiChannel = juce::jlimit (1, 16, midiChannelNumber);
    }
}

void MidiKeyboardComponent::setMidiChannelsToDisplay (int midiChannelMask)
{
    midiInChannelMask = midiChannelMask;
    // The flag is inverted: false means there is work to do. Clearing it makes refreshHeldKeys
    // compare the keys against the new mask even if no note has changed.
    noPendingUpdates.store (false);
}

void MidiKeyboardComponent::clearKeyMappings()
{
    // Must come before the arrays are emptied: keyStateChanged finds released keys through the
    // mappings, so it could no longer end a note whose mapping is gone.
    resetAnyKeysInUse();
    keyPressNotes.clear();
    keyPresses.clear();
}

// An offset has at most one key, so a second call for it replaces the first. The two arrays run in
// parallel, and entry i of one belongs to entry i of the other.
void MidiKeyboardComponent::setKeyPressForNote (const juce::KeyPress& key, int midiNoteOffsetFromC)
{
    removeKeyPressForNote (midiNoteOffsetFromC);
    keyPressNotes.add (midiNoteOffsetFromC);
    keyPresses.add (key);
}

void MidiKeyboardComponent::removeKeyPressForNote (int midiNoteOffsetFromC)
{
    // Runs backwards so that removing an entry doesn't move those still to be checked.
    for (int i = keyPressNotes.size(); --i >= 0;)
        if (keyPressNotes.getUnchecked (i) == midiNoteOffsetFromC)
        {
            keyPressNotes.remove (i);
            keyPresses.remove (i);
        }
}

// The octave gives the note for offset 0 as 12 times its number, so 5 puts it at note 60.
void MidiKeyboardComponent::setKeyPressBaseOctave (int newOctaveNumber)
{
    jassert (newOctaveNumber >= 0 && newOctaveNumber <= 10);
    keyMappingOctave = newOctaveNumber;
}

void MidiKeyboardComponent::releaseKeyPressNotes()
{
    if (keysPressed.isZero())
        return;

    // Goes through the recorded notes rather than the mappings, so it works whatever keys are
    // mapped now.
    for (int i = 128; --i >= 0;)
        if (keysPressed[i])
            state.noteOff (midiChannel, i, 0.0f);
    keysPressed.clear();
}

// Ends the notes held by computer keys and by mouse sources, then forgets what the mouse is over.
// It sends on the current channel and uses a release velocity of zero.
void MidiKeyboardComponent::resetAnyKeysInUse()
{
    releaseKeyPressNotes();

    for (int i = mouseDownNotes.size(); --i >= 0;)
    {
        const auto noteDown = mouseDownNotes.getUnchecked (i);
        if (noteDown >= 0)
        {
            state.noteOff (midiChannel, noteDown, 0.0f);
            mouseDownNotes.set (i, -1);
        }
        mouseOverNotes.set (i, -1);
    }
}

void MidiKeyboardComponent::updateNoteUnderMouse (const juce::MouseEvent& e, bool isDown)
{
    updateNoteUnderMouse (e.getEventRelativeTo (this).position, isDown, e.source.getIndex());
}

// Updates one mouse source's hovered and held note. Dragging from 60 to 62 repaints both keys,
// ends 60 and starts 62; a call with isDown false ends whatever the source holds. The note is -1
// when the position is not on a key.
void MidiKeyboardComponent::updateNoteUnderMouse (juce::Point<float> position, bool isDown, int sourceIndex)
{
    if (!juce::isPositiveAndBelow (sourceIndex, maxMouseSources))
        return;

    const auto noteInfo = getNoteAndVelocityAtPosition (position);
    const auto newNote = noteInfo.note;
    const auto oldNote = mouseOverNotes.getUnchecked (sourceIndex);
    const auto oldNoteDown = mouseDownNotes.getUnchecked (sourceIndex);
    // This velocity goes out with the note-offs below as well as the note-on.
    const auto eventVelocity = useMousePositionForVelocity ? noteInfo.velocity * velocity : velocity;

    if (oldNote != newNote)
    {
        repaintNote (oldNote);
        repaintNote (newNote);
        mouseOverNotes.set (sourceIndex, newNote);
    }

    if (isDown)
    {
        if (newNote != oldNoteDown)
        {
            if (oldNoteDown >= 0)
            {
                // The slot is cleared before the search, which would otherwise find this source's
                // own entry and never send the note-off.
                mouseDownNotes.set (sourceIndex, -1);
                if (!mouseDownNotes.contains (oldNoteDown))
                    state.noteOff (midiChannel, oldNoteDown, eventVelocity);
            }

            // A note held by another source is neither started again nor recorded for this one, so
            // lifting this source sends no note-off for it.
            if (newNote >= 0 && !mouseDownNotes.contains (newNote))
            {
                state.noteOn (midiChannel, newNote, eventVelocity);
                mouseDownNotes.set (sourceIndex, newNote);
            }
        }
    }
    else if (oldNoteDown >= 0)
    {
        mouseDownNotes.set (sourceIndex, -1);
        if (!mouseDownNotes.contains (oldNoteDown))
            state.noteOff (midiChannel, oldNoteDown, eventVelocity);
    }
}

void MidiKeyboardComponent::repaintNote (int midiNoteNumber)
{
    // Also filters out the -1 used for no note, so callers can pass it unchecked. The rectangle is
    // rounded outwards to cover partly filled edge pixels.
    if (getRangeStart() <= midiNoteNumber && midiNoteNumber <= getRangeEnd())
        repaint (getRectangleForKey (midiNoteNumber).getSmallestIntegerContainer());
}

void MidiKeyboardComponent::mouseMove (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e, false);
}

void MidiKeyboardComponent::mouseDrag (const juce::MouseEvent& e)
{
    const auto newNote = getNoteAndVelocityAtPosition (e.position).note;
    // Dragging off the keys changes nothing, so the last note keeps sounding until another key is
    // reached or the button is released. A false from mouseDraggedToKey has the same effect.
    if (newNote >= 0 && mouseDraggedToKey (newNote, e))
        updateNoteUnderMouse (e, true);
}

void MidiKeyboardComponent::mouseDown (const juce::MouseEvent& e)
{
    const auto newNote = getNoteAndVelocityAtPosition (e.position).note;
    if (newNote >= 0 && mouseDownOnKey (newNote, e))
        updateNoteUnderMouse (e, true);
}

void MidiKeyboardComponent::mouseUp (const juce::MouseEvent& e)
{
    // The release comes first and doesn't depend on the position, so a note ends even when the
    // button is let go outside the keys. By the time mouseUpOnKey runs, the note is already off.
    updateNoteUnderMouse (e, false);
    const auto note = getNoteAndVelocityAtPosition (e.position).note;
    if (note >= 0)
        mouseUpOnKey (note, e);
}

void MidiKeyboardComponent::mouseEnter (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e, false);
}

void MidiKeyboardComponent::mouseExit (const juce::MouseEvent& e)
{
    // A position outside the keyboard yields -1, which removes the hover tint from the key just
    // left.
    updateNoteUnderMouse (e, false);
}

void MidiKeyboardComponent::showPendingKeysSoon()
{
    // A note played here (mouse, computer keys) shows in the next frame; one from another thread (MIDI)
    // at the poll's next look.
    if (juce::MessageManager::existsAndIsCurrentThread())
        displayPoll.wake();
}

bool MidiKeyboardComponent::refreshHeldKeys()
{
    // The flag is set before the keys are read. A note arriving during the loop clears it again
    // and gets another pass; setting it afterwards would lose that note.
    if (noPendingUpdates.exchange (true))
        return false;

    for (auto i = getRangeStart(); i <= getRangeEnd(); ++i)
    {
        const auto isOn = state.isNoteOnForChannels (midiInChannelMask, i);
        // Only keys that differ from the last drawn state are repainted. A note that starts and
        // ends between two passes causes no repaint, though the result is still true.
        if (keysCurrentlyDrawnDown[i] != isOn)
        {
            keysCurrentlyDrawnDown.setBit (i, isOn);
            repaintNote (i);
        }
    }

    return true;
}

// Checks every mapping against the keyboard, as the callback doesn't say which key changed. With
// base octave 5, the key d has offset 4 and plays note 64. Returns true only if a note started or
// ended.
bool MidiKeyboardComponent::keyStateChanged (bool)
{
    bool keyPressUsed = false;

    for (int i = keyPresses.size(); --i >= 0;)
    {
        const auto note = 12 * keyMappingOctave + keyPressNotes.getUnchecked (i);
        // High octaves can run past the MIDI range: with base octave 10, offset 7 gives 127 and
        // still plays, while offset 8 gives 128 and is skipped.
        if (!juce::isPositiveAndBelow (note, 128))
            continue;

        if (isKeyCurrentlyDown (keyPresses.getReference (i)))
        {
            // Auto-repeat reports a held key again and again; the recorded bit lets only the first
            // report start the note.
            if (!keysPressed[note])
            {
                keysPressed.setBit (note);
                state.noteOn (midiChannel, note, velocity);
                keyPressUsed = true;
            }
        }
        else if (keysPressed[note])
        {
            keysPressed.clearBit (note);
            state.noteOff (midiChannel, note, 0.0f);
            keyPressUsed = true;
        }
    }

    return keyPressUsed;
}

bool MidiKeyboardComponent::keyPressed (const juce::KeyPress& key)
{
    // Claims mapped keys so that they aren't passed on to parent components. The note itself is
    // started by keyStateChanged.
    return keyPresses.contains (key);
}

void MidiKeyboardComponent::focusLost (FocusChangeType)
{
    // Key releases may not reach a component without focus, so held notes are ended now. Notes
    // held by the mouse end too.
    resetAnyKeysInUse();
}

void MidiKeyboardComponent::colourChanged()
{
    setOpaque (findColour (whiteNoteColourId).isOpaque());
    repaint();
}

void MidiKeyboardComponent::drawKeyboardBackground (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.fillAll (juce::Colours::black);

    const auto orientation = getOrientation();
    const auto width = area.getWidth();
    const auto height = area.getHeight();
    // Both points start at 0, 0, so each orientation sets only the coordinates that differ. The
    // shadow fades over about 5 pixels, inwards from the right edge when facing left, the left
    // edge when facing right and the top edge otherwise.
    juce::Point<float> shadowStart, shadowEnd;

    if (orientation == verticalKeyboardFacingLeft)
    {
        shadowStart.x = width - 1.0f;
        shadowEnd.x = width - 5.0f;
    }
    else if (orientation == verticalKeyboardFacingRight)
        shadowEnd.x = 5.0f;
    else
        shadowEnd.y = 5.0f;

    const auto keyboardWidth = getRectangleForKey (getRangeEnd()).getRight();
    const auto shadowColour = findColour (shadowColourId);

    if (!shadowColour.isTransparent())
    {
        g.setGradientFill ({shadowColour, shadowStart, shadowColour.withAlpha (0.0f), shadowEnd, false});
        switch (orientation)
        {
            case horizontalKeyboard:
                g.fillRect (0.0f, 0.0f, keyboardWidth, 5.0f);
                break;
            case verticalKeyboardFacingLeft:
                g.fillRect (width - 5.0f, 0.0f, 5.0f, keyboardWidth);
                break;
            case verticalKeyboardFacingRight:
                g.fillRect (0.0f, 0.0f, 5.0f, keyboardWidth);
                break;
            default:
                break;
        }
    }

    // The separator runs along the edge opposite the shadow, for example the bottom row of pixels
    // on a horizontal keyboard.
    const auto lineColour = findColour (keySeparatorLineColourId);
    if (!lineColour.isTransparent())
    {
        g.setColour (lineColour);
        switch (orientation)
        {
            case horizontalKeyboard:
                g.fillRect (0.0f, height - 1.0f, keyboardWidth, 1.0f);
                break;
            case verticalKeyboardFacingLeft:
                g.fillRect (0.0f, 0.0f, 1.0f, keyboardWidth);
                break;
            case verticalKeyboardFacingRight:
                g.fillRect (width - 1.0f, 0.0f, 1.0f, keyboardWidth);
                break;
            default:
                break;
        }
    }
}

void MidiKeyboardComponent::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                           bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    // An idle key adds no visible fill, so the background shows through. The hover tint is laid
    // over the pressed tint, so both remain visible.
    auto c = juce::Colours::transparentWhite;
    if (isDown)
        c = findColour (keyDownOverlayColourId);
    if (isOver)
        c = c.overlaidWith (findColour (mouseOverKeyOverlayColourId));

    g.setColour (c);
    g.fillRect (area);

    const auto orientation = getOrientation();
    const auto text = getWhiteNoteText (midiNoteNumber);

    if (text.isNotEmpty())
    {
        g.setColour (textColour);
        // The text height follows the key width up to a limit of 12: a key 10 wide gets 9, and one
        // 16 wide gets 12 rather than 14.4.
        g.setFont (juce::Font (juce::jmin (12.0f, getKeyWidth() * 0.9f)).withHorizontalScale (0.8f));
        switch (orientation)
        {
            case horizontalKeyboard:
                g.drawText (text, area.withTrimmedLeft (1.0f).withTrimmedBottom (2.0f), juce::Justification::centredBottom,
                            false);
                break;
            case verticalKeyboardFacingLeft:
                g.drawText (text, area.reduced (2.0f), juce::Justification::centredLeft, false);
                break;
            case verticalKeyboardFacingRight:
                g.drawText (text, area.reduced (2.0f), juce::Justification::centredRight, false);
                break;
            default:
                break;
        }
    }

    if (!lineColour.isTransparent())
    {
        g.setColour (lineColour);
        switch (orientation)
        {
            case horizontalKeyboard:
                g.fillRect (area.withWidth (1.0f));
                break;
            case verticalKeyboardFacingLeft:
                g.fillRect (area.withHeight (1.0f));
                break;
            case verticalKeyboardFacingRight:
                // This cuts one unit off the bottom of area itself. The closing line for the last
                // key is measured from the top edge, which stays where it was.
                g.fillRect (area.removeFromBottom (1.0f));
                break;
            default:
                break;
        }

        // A key draws the line at its own start only, so the last one must also close the row. The
        // line falls just outside the key: for a horizontal key from x 100 to 120 it covers 120 to
        // 121.
        if (midiNoteNumber == getRangeEnd())
        {
            switch (orientation)
            {
                case horizontalKeyboard:
                    g.fillRect (area.expanded (1.0f, 0).removeFromRight (1.0f));
                    break;
                case verticalKeyboardFacingLeft:
                    g.fillRect (area.expanded (0, 1.0f).removeFromBottom (1.0f));
                    break;
                case verticalKeyboardFacingRight:
                    g.fillRect (area.expanded (0, 1.0f).removeFromTop (1.0f));
                    break;
                default:
                    break;
            }
        }
    }
}

void MidiKeyboardComponent::drawBlackNote (int, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                           juce::Colour noteFillColour)
{
    auto c = noteFillColour;
    if (isDown)
        c = c.overlaidWith (findColour (keyDownOverlayColourId));
    if (isOver)
        c = c.overlaidWith (findColour (mouseOverKeyOverlayColourId));

    g.setColour (c);
    g.fillRect (area);

    // A pressed key is a flat fill with an outline in the untinted colour; returning here leaves
    // out the lighter raised face.
    if (isDown)
    {
        g.setColour (noteFillColour);
        g.drawRect (area);
        return;
    }

    g.setColour (c.brighter());
    // The raised face leaves an eighth free on each side and at the front. On a 16 x 80 horizontal
    // key it is 12 wide and 70 long, starting at the back edge. Its colour derives from c, so the
    // hover tint carries over.
    const auto sideIndent = 1.0f / 8.0f;
    const auto topIndent = 7.0f / 8.0f;
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    switch (getOrientation())
    {
        case horizontalKeyboard:
            g.fillRect (area.reduced (w * sideIndent, 0).removeFromTop (h * topIndent));
            break;
        case verticalKeyboardFacingLeft:
            g.fillRect (area.reduced (0, h * sideIndent).removeFromRight (w * topIndent));
            break;
        case verticalKeyboardFacingRight:
            g.fillRect (area.reduced (0, h * sideIndent).removeFromLeft (w * topIndent));
            break;
        default:
            break;
    }
}

juce::String MidiKeyboardComponent::getWhiteNoteText (int midiNoteNumber)
{
    // Only the Cs are labelled. The octave number is shifted to suit getOctaveForMiddleC, so note
    // 60 reads C3 when that returns 3.
    if (midiNoteNumber % 12 == 0)
        return juce::MidiMessage::getMidiNoteName (midiNoteNumber, true, true, getOctaveForMiddleC());
    return {};
}

void MidiKeyboardComponent::drawWhiteKey (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area)
{
    // Pressed keys are read from the live state, not from keysCurrentlyDrawnDown, so a repaint for
    // another reason also shows the current notes. Hovering by any one mouse source is enough for
    // the tint.
    drawWhiteNote (midiNoteNumber, g, area, state.isNoteOnForChannels (midiInChannelMask, midiNoteNumber),
                   mouseOverNotes.contains (midiNoteNumber), findColour (keySeparatorLineColourId),
                   findColour (textLabelColourId));
}

void MidiKeyboardComponent::drawBlackKey (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area)
{
    drawBlackNote (midiNoteNumber, g, area, state.isNoteOnForChannels (midiInChannelMask, midiNoteNumber),
                   mouseOverNotes.contains (midiNoteNumber), findColour (blackNoteColourId));
}

void MidiKeyboardComponent::handleNoteOn (halvane::MidiKeyboardState*, int, int, float)
{
    // The flag must be cleared before the poll is woken, or the poll could look too early and find
    // nothing to do.
    noPendingUpdates.store (false);
    showPendingKeysSoon();
}

void MidiKeyboardComponent::handleNoteOff (halvane::MidiKeyboardState*, int, int, float)
{
    noPendingUpdates.store (false);
    showPendingKeysSoon();
}

// mouseDown plays the note only if this returns true, so a false result would leave the key
// silent.
bool MidiKeyboardComponent::mouseDownOnKey (int, const juce::MouseEvent&)
{
    return true;
}

bool MidiKeyboardComponent::mouseDraggedToKey (int, const juce::MouseEvent&)
{
    return true;
}

// Called from mouseUp after the release, and only when the pointer is over a key.
void MidiKeyboardComponent::mouseUpOnKey (int, const juce::MouseEvent&) {}
} // namespace halvane::gui
