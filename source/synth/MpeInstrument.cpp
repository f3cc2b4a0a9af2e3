/*
 * Turns MIDI messages into a list of sounding notes with their own bend, pressure and timbre, and
 * tells listeners of each change. Messages enter through the two buffer passes or
 * processNextMidiEvent, which picks the handler by message type. Expression is first stored per
 * channel and then copied to the notes it concerns: through the tracking mode on a member channel,
 * to the whole zone on a master channel. The note array stays in playing order, which the search
 * for the newest key and the replacement of the oldest note both rely on. Handlers that change
 * notes hold the lock while listeners run.
 */
#include "MpeInstrument.h"

namespace osmira::synth
{
namespace
{
    // Controller data ends at 127, so 0xff cannot be mistaken for lower bits that were received,
    // while 0 could.
    constexpr juce::uint8 noLowerBitsReceived = 0xff;

    // Used wherever a note ends without a release velocity of its own, such as a retriggered key,
    // a full list or a mode change.
    juce::MPEValue conventionalNoteOffVelocity() { return juce::MPEValue::from7BitInt (64); }

    juce::MPEZoneLayout makeMpeLayout()
    {
        // A new layout has no active zones, so only the lower zone is in use and channel 16 is its
        // last member.
        juce::MPEZoneLayout layout;
        layout.setLowerZone (MpeInstrument::numMemberChannels, MpeInstrument::perNotePitchBendRange,
                             MpeInstrument::masterPitchBendRange);
        return layout;
    }
} // namespace

// The MPE layout is set first because setMpeEnabled returns early when the mode already matches.
// Coming from MPE, the call with false does its full work: it enters legacy mode and makes
// pressure reach all notes of a channel.
MpeInstrument::MpeInstrument()
{
    resetLastReceivedValues();
    // The arrays start as zeros, which would count as received lower bits; the marker makes
    // controllers 70 and 74 count as 7-bit until 102 or 106 arrives.
    pressureLowerBits.fill (noLowerBitsReceived);
    timbreLowerBits.fill (noLowerBitsReceived);

    setZoneLayout (makeMpeLayout());
    setMpeEnabled (false);
}

void MpeInstrument::resetLastReceivedValues() noexcept
{
    dimensions[pitchbendDimension].lastValueReceivedOnChannel.fill (juce::MPEValue::centreValue());
    // A default MPEValue is the centre value, so without this line notes would start half pressed.
    dimensions[pressureDimension].lastValueReceivedOnChannel.fill (juce::MPEValue::minValue());
    dimensions[timbreDimension].lastValueReceivedOnChannel.fill (juce::MPEValue::centreValue());
}

void MpeInstrument::setMpeEnabled (bool on)
{
    if (on == isMpeEnabled())
        return;

    // The notes kept here are unknown to the framework, whose layout calls cannot end them. They
    // are released before the switch, while the old mode still applies.
    releaseAllNotes();

    if (on)
    {
        setZoneLayout (makeMpeLayout());
        // With MPE a channel's pressure follows its newest held key; in legacy mode, below, it
        // goes to all notes on the channel.
        setPressureTrackingMode (lastNotePlayedOnChannel);
    }
    else
    {
        // The end of a juce::Range is exclusive, so 1 to 17 covers channels 1 to 16.
        enableLegacyMode (legacyPitchBendRange, juce::Range<int> (1, 17));
        setPressureTrackingMode (allNotesOnChannel);
    }
}

//==============================================================================
void MpeInstrument::processMpeInput (const juce::MidiBuffer& midi)
{
    for (const auto metadata : midi)
    {
        const auto m = metadata.getMessage();
        // The argument true makes a note-on with velocity 0 count as a note-off, so it is left to
        // the second pass. Both passes must use the same test, or an event would be handled twice
        // or not at all.
        if (m.isNoteOff (true))
            continue;

        // Master-channel and non-MPE bend reach the voices through the synthesiser's pitch wheel.
        if (m.isPitchWheel() && (! isMpeEnabled() || isMasterChannel (m.getChannel())))
            continue;

        processNextMidiEvent (m);
    }
}

void MpeInstrument::processMpeNoteOffs (const juce::MidiBuffer& midi)
{
    for (const auto metadata : midi)
    {
        const auto m = metadata.getMessage();
        if (m.isNoteOff (true))
            processNextMidiEvent (m);
    }
}

void MpeInstrument::processNextMidiEvent (const juce::MidiMessage& message)
{
    const auto channel = message.getChannel();
    // Messages without a channel, such as system exclusive, report 0. The check also keeps the
    // channel - 1 indices below within 0 .. 15.
    if (channel < 1 || channel > 16)
        return;

    // Runs ahead of the handling below, so a layout completed by this message is already in force
    // there. The message then still goes through the normal controller branch.
    if (message.isController() && isMpeEnabled())
        followZoneMessages (message);

    // With true this also accepts velocity 0, so that case is settled here and does not reach the
    // isNoteOff branch.
    if (message.isNoteOn (true))
    {
        // A note-on with velocity 0 ends the note; its release velocity is conventionally 64.
        if (message.getVelocity() == 0)
            noteOff (channel, message.getNoteNumber(), conventionalNoteOffVelocity());
        else
            noteOn (channel, message.getNoteNumber(), juce::MPEValue::from7BitInt (message.getVelocity()));
    }
    else if (message.isNoteOff (false))
    {
        noteOff (channel, message.getNoteNumber(), juce::MPEValue::from7BitInt (message.getVelocity()));
    }
    else if (message.isResetAllControllers() || message.isAllNotesOff())
    {
        // Both messages are controllers as well (121 and 123), so this test has to stand before
        // the isController branch, which would ignore them.
        releaseNotesOfChannelOrZone (channel);
    }
    else if (message.isPitchWheel())
    {
        pitchbend (channel, juce::MPEValue::from14BitInt (message.getPitchWheelValue()));
    }
    else if (message.isChannelPressure())
    {
        pressure (channel, juce::MPEValue::from7BitInt (message.getChannelPressureValue()));
    }
    else if (message.isController())
    {
        const auto value = message.getControllerValue();
        // Joins the controller's 7 bits with the lower bits last stored for the channel: value 64
        // with lower bits 5 gives 5 + 64 * 128 = 8197. Without lower bits, 127 maps to the full
        // 16383, whereas stored lower bits of 0 would give 16256.
        const auto fromBits = [&] (juce::uint8 lowerBits) {
            return lowerBits == noLowerBitsReceived ? juce::MPEValue::from7BitInt (value)
                                                    : juce::MPEValue::from14BitInt (lowerBits + (value << 7));
        };

        switch (message.getControllerNumber())
        {
            case 64: sustainPedal (channel, message.isSustainPedalOn()); break;
            case 66: sostenutoPedal (channel, message.isSostenutoPedalOn()); break;
            case 70: pressure (channel, fromBits (pressureLowerBits[(size_t) channel - 1])); break;
            case 74: timbre (channel, fromBits (timbreLowerBits[(size_t) channel - 1])); break;
            // Lower bits are only stored and change no note by themselves. They take effect with
            // the next controller 70, and the next 74 for those of 106, and stay in use until
            // replaced.
            case 102: pressureLowerBits[(size_t) channel - 1] = (juce::uint8) value; break;
            case 106: timbreLowerBits[(size_t) channel - 1] = (juce::uint8) value; break;
            default: break;
        }
    }
    else if (message.isAftertouch())
    {
        // With MPE off polyphonic aftertouch counts on every channel; with MPE on only on a master channel.
        if (! isMpeEnabled())
            applyPolyAftertouch (channel, message.getNoteNumber(), message.getAfterTouchValue());
        else if (isMasterChannel (channel))
            polyAftertouch (channel, message.getNoteNumber(), juce::MPEValue::from7BitInt (message.getAfterTouchValue()));
    }
}

void MpeInstrument::followZoneMessages (const juce::MidiMessage& controller)
{
    const auto current = getZoneLayout();
    // Starting from the layout in force means that a difference found below comes from this
    // message.
    zoneMessages = current;
    zoneMessages.processNextMidiEvent (controller);

    auto lower = zoneMessages.getLowerZone(), upper = zoneMessages.getUpperZone();
    for (auto* zone : { &lower, &upper })
    {
        zone->perNotePitchbendRange = limitPitchbendRange (zone->perNotePitchbendRange);
        zone->masterPitchbendRange = limitPitchbendRange (zone->masterPitchbendRange);
    }

    const juce::MPEZoneLayout announced (lower, upper);
    // Most controllers complete no announcement and end here. The comparison comes after the
    // limiting, so a range that is cut back to the one already in force changes nothing.
    if (announced == current)
        return;

    // Member counts matter only while both zones are active. A change of bend range alone passes
    // as the same channels, so held notes go on sounding.
    const auto sameChannels = [] (const juce::MPEZone& a, const juce::MPEZone& b) {
        return a.isActive() == b.isActive() && (! a.isActive() || a.numMemberChannels == b.numMemberChannels);
    };

    if (! sameChannels (lower, current.getLowerZone()) || ! sameChannels (upper, current.getUpperZone()))
        releaseAllNotes();

    setZoneLayout (announced);
}

// 48 semitones and 0 cents can arrive as 48 * 128 = 6144, and the shift by 7 gives 48 again; 12
// semitones and 50 cents, 1586, give 12 with the cents dropped. A plain 127 is not shifted but
// limited to 96.
int MpeInstrument::limitPitchbendRange (int semitones) noexcept
{
    // The framework stores a received range before checking it, and reads a 14-bit value (semitones
    // and cents) as semitones: keep the semitones and the 0 .. 96 a layout set in code is limited to.
    if (semitones > 127)
        semitones >>= 7;
    return juce::jlimit (0, maxPitchbendRange, semitones);
}

void MpeInstrument::applyPolyAftertouch (int midiChannel, int note, int value)
{
    // 0 .. 64 map to 0 .. 8192 in steps of 128, 64 .. 127 onto 8192 .. 16383.
    polyAftertouch (midiChannel, note, juce::MPEValue::from7BitInt (juce::jlimit (0, 127, value)));
}

//==============================================================================
void MpeInstrument::noteOn (int midiChannel, int midiNoteNumber, juce::MPEValue noteOnVelocity)
{
    // Past this check the channel is a valid index for the per-channel arrays read below.
    if (! isUsingChannel (midiChannel) || midiNoteNumber < 0 || midiNoteNumber > 127)
        return;

    // The starting expression is read before the same key is released further down. With MPE a key
    // still held on the channel, this one included, therefore makes the new note start neutral;
    // otherwise the note takes what the channel last received, so expression sent just ahead of a
    // note-on counts.
    juce::MPENote newNote (midiChannel, midiNoteNumber, noteOnVelocity,
                           getInitialValueForNewNote (midiChannel, pitchbendDimension),
                           getInitialValueForNewNote (midiChannel, pressureDimension),
                           getInitialValueForNewNote (midiChannel, timbreDimension),
                           isChannelSustained[(size_t) midiChannel - 1] ? juce::MPENote::keyDownAndSustained : juce::MPENote::keyDown);

    const juce::ScopedLock sl (lock);
    // Done before the note is listed, so listeners receive it in noteAdded with its total bend in
    // place.
    updateNoteTotalPitchbend (newNote);

    // The same key again: the sounding note ends and starts anew.
    if (const auto index = findIndex (midiChannel, midiNoteNumber); index >= 0)
        releaseAt (index, conventionalNoteOffVelocity());

    // Index 0 is the oldest note. Releasing it brings the count from 256 to 255 and leaves the
    // last slot for the new note. The test follows the same-key release, so a retrigger in a full
    // list costs no other note.
    if (numNotes == maxNotes)
        releaseAt (0, conventionalNoteOffVelocity());

    // New notes go to the end only; this is what keeps the array in playing order.
    notes[(size_t) numNotes++] = newNote;
    expressionListeners.call ([&] (Listener& l) { l.noteAdded (newNote); });
}

void MpeInstrument::noteOff (int midiChannel, int midiNoteNumber, juce::MPEValue noteOffVelocity)
{
    // The lock is re-entrant, so the call to pressure below may take it again.
    const juce::ScopedLock sl (lock);

    if (! isUsingChannel (midiChannel))
        return;

    // Has to come before the test for remaining keys, which would otherwise still find this key
    // down.
    endNote (midiChannel, midiNoteNumber, noteOffVelocity);

    // Without MPE a held channel pressure ends with the channel's last key, so the next key does not
    // start pressed (notes still sustained on the channel fall to 0 as well).
    if (! isMpeEnabled() && findLastNotePlayed (midiChannel) == nullptr)
        pressure (midiChannel, juce::MPEValue::minValue());
}

void MpeInstrument::endNote (int midiChannel, int midiNoteNumber, juce::MPEValue noteOffVelocity)
{
    const auto index = findIndex (midiChannel, midiNoteNumber);
    if (index < 0)
        return;

    auto& note = notes[(size_t) index];
    // The key state changes before the search below, so this note no longer counts as held. A note
    // caught by a pedal becomes sustained and stays listed until the pedal is lifted.
    note.keyState = note.keyState == juce::MPENote::keyDownAndSustained ? juce::MPENote::sustained : juce::MPENote::off;
    // Kept in the note because a sustained note is released later, by the pedal, and then reports
    // this velocity.
    note.noteOffVelocity = noteOffVelocity;

    // With MPE, a channel without keys down starts its next note from neutral expression.
    if (isMpeEnabled() && findLastNotePlayed (midiChannel) == nullptr)
    {
        // Only the values for the next note are reset; a note still sustained on the channel keeps
        // its own expression.
        dimensions[pressureDimension].lastValueReceivedOnChannel[(size_t) midiChannel - 1] = juce::MPEValue::minValue();
        dimensions[pitchbendDimension].lastValueReceivedOnChannel[(size_t) midiChannel - 1] = juce::MPEValue::centreValue();
        dimensions[timbreDimension].lastValueReceivedOnChannel[(size_t) midiChannel - 1] = juce::MPEValue::centreValue();
    }

    if (note.keyState == juce::MPENote::off)
    {
        // The copy is needed because removeAt moves later notes into this slot, after which the
        // reference would show another note.
        const auto released = note;
        removeAt (index);
        expressionListeners.call ([&] (Listener& l) { l.noteReleased (released); });
    }
    else
    {
        const auto changed = note;
        expressionListeners.call ([&] (Listener& l) { l.noteKeyStateChanged (changed); });
    }
}

void MpeInstrument::pitchbend (int midiChannel, juce::MPEValue value)
{
    const juce::ScopedLock sl (lock);
    updateDimension (midiChannel, pitchbendDimension, value);
}

void MpeInstrument::pressure (int midiChannel, juce::MPEValue value)
{
    const juce::ScopedLock sl (lock);
    updateDimension (midiChannel, pressureDimension, value);
}

void MpeInstrument::timbre (int midiChannel, juce::MPEValue value)
{
    const juce::ScopedLock sl (lock);
    updateDimension (midiChannel, timbreDimension, value);
}

void MpeInstrument::polyAftertouch (int midiChannel, int midiNoteNumber, juce::MPEValue value)
{
    const juce::ScopedLock sl (lock);

    // The pressure is set on the matching note alone and not stored for the channel, so later
    // notes do not start with it.
    for (int i = numNotes; --i >= 0;)
    {
        auto& note = notes[(size_t) i];
        if (note.midiChannel == midiChannel && note.initialNote == midiNoteNumber && note.pressure != value)
        {
            note.pressure = value;
            callListenersDimensionChanged (note, pressureDimension);
        }
    }
}

void MpeInstrument::sustainPedal (int midiChannel, bool isDown)
{
    const juce::ScopedLock sl (lock);
    handleSustainOrSostenuto (midiChannel, isDown, false);
}

void MpeInstrument::sostenutoPedal (int midiChannel, bool isDown)
{
    const juce::ScopedLock sl (lock);
    handleSustainOrSostenuto (midiChannel, isDown, true);
}

void MpeInstrument::releaseAllNotes()
{
    const juce::ScopedLock sl (lock);

    // Taking the last note each time means removeAt has nothing to move.
    while (numNotes > 0)
        releaseAt (numNotes - 1, conventionalNoteOffVelocity());
}

//==============================================================================
juce::MPEValue& MpeInstrument::valueOf (juce::MPENote& note, DimensionIndex dimension) noexcept
{
    // Returns a reference, so callers can compare and assign a value through the same function.
    switch (dimension)
    {
        case pressureDimension: return note.pressure;
        case timbreDimension: return note.timbre;
        case pitchbendDimension:
        default: return note.pitchbend;
    }
}

// A note held only by a pedal (sustained) does not count: its key is up, so it neither follows the
// channel's newest-key expression nor stops the channel from becoming neutral.
bool MpeInstrument::isKeyDown (const juce::MPENote& note) noexcept
{
    return note.keyState == juce::MPENote::keyDown || note.keyState == juce::MPENote::keyDownAndSustained;
}

juce::MPEValue MpeInstrument::getInitialValueForNewNote (int midiChannel, DimensionIndex dimension) const noexcept
{
    // With MPE, a second note on a channel starts neutral instead of inheriting the first one's expression.
    if (isMpeEnabled() && findLastNotePlayed (midiChannel) != nullptr)
        return dimension == pressureDimension ? juce::MPEValue::minValue() : juce::MPEValue::centreValue();

    return dimensions[(size_t) dimension].lastValueReceivedOnChannel[(size_t) midiChannel - 1];
}

void MpeInstrument::updateDimension (int midiChannel, DimensionIndex dimension, juce::MPEValue value)
{
    if (midiChannel < 1 || midiChannel > 16)
        return;

    auto& state = dimensions[(size_t) dimension];
    // Stored even when no note sounds, since the next note may start from it. It must also come
    // before the updates below: updateNoteTotalPitchbend reads the master bend from here, not from
    // an argument.
    state.lastValueReceivedOnChannel[(size_t) midiChannel - 1] = value;

    if (numNotes == 0)
        return;

    // In legacy mode each channel of the legacy range counts as a member channel and none as a
    // master, so this branch serves both modes.
    if (isMemberChannel (midiChannel))
    {
        if (state.trackingMode == allNotesOnChannel)
        {
            for (int i = numNotes; --i >= 0;)
                if (notes[(size_t) i].midiChannel == midiChannel)
                    updateDimensionForNote (notes[(size_t) i], dimension, value);
        }
        else if (auto* note = findTrackedNote (midiChannel, state.trackingMode))
        {
            updateDimensionForNote (*note, dimension, value);
        }
    }
    else if (isMasterChannel (midiChannel))
    {
        updateDimensionMaster (midiChannel == 1, dimension, value);
    }
}

void MpeInstrument::updateDimensionMaster (bool isLowerZone, DimensionIndex dimension, juce::MPEValue value)
{
    const auto layout = getZoneLayout();
    const auto zone = isLowerZone ? layout.getLowerZone() : layout.getUpperZone();
    if (! zone.isActive())
        return;

    // Reaches all notes of the zone whatever their key state, so sustained notes follow the master
    // channel too.
    for (int i = numNotes; --i >= 0;)
    {
        auto& note = notes[(size_t) i];
        if (! zone.isUsing (note.midiChannel))
            continue;

        if (dimension == pitchbendDimension)
        {
            // The master bend changes the note's total bend, not its own.
            updateNoteTotalPitchbend (note);
            callListenersDimensionChanged (note, pitchbendDimension);
        }
        else if (valueOf (note, dimension) != value)
        {
            // Master pressure or timbre overwrites the note's own value; it is not added to it as
            // the master bend is.
            valueOf (note, dimension) = value;
            callListenersDimensionChanged (note, dimension);
        }
    }
}

void MpeInstrument::updateDimensionForNote (juce::MPENote& note, DimensionIndex dimension, juce::MPEValue value)
{
    // A repeated value ends here, so listeners hear of actual changes only.
    if (valueOf (note, dimension) == value)
        return;

    valueOf (note, dimension) = value;
    if (dimension == pitchbendDimension)
        updateNoteTotalPitchbend (note);

    callListenersDimensionChanged (note, dimension);
}

void MpeInstrument::callListenersDimensionChanged (const juce::MPENote& note, DimensionIndex dimension)
{
    // Listeners get a copy, which stays the same even if the slot in the array is changed or
    // refilled.
    const auto copy = note;
    switch (dimension)
    {
        case pressureDimension: expressionListeners.call ([&] (Listener& l) { l.notePressureChanged (copy); }); break;
        case timbreDimension: expressionListeners.call ([&] (Listener& l) { l.noteTimbreChanged (copy); }); break;
        case pitchbendDimension: expressionListeners.call ([&] (Listener& l) { l.notePitchbendChanged (copy); }); break;
        default: break;
    }
}

// Legacy mode scales the note's bend by the single legacy range: full bend up with range 2 gives 2
// semitones. With MPE two parts add up: a note bend of 4096 is -0.5, times 48 gives -24, and a
// full master bend up adds 1 * 2, so the total is -22 semitones.
void MpeInstrument::updateNoteTotalPitchbend (juce::MPENote& note) const noexcept
{
    if (isLegacyModeEnabled())
    {
        note.totalPitchbendInSemitones = note.pitchbend.asSignedFloat() * (float) getLegacyModePitchbendRange();
        return;
    }

    const auto layout = getZoneLayout();
    auto zone = layout.getLowerZone();
    if (! zone.isActive() || ! zone.isUsing (note.midiChannel))
    {
        zone = layout.getUpperZone();
        if (! zone.isActive() || ! zone.isUsing (note.midiChannel))
            return; // the note belongs to no zone
    }

    // A note played on the master channel itself has no per-note part; its channel's bend already
    // counts as master bend.
    const auto noteSemitones = zone.isUsingChannelAsMemberChannel (note.midiChannel)
                                 ? note.pitchbend.asSignedFloat() * (float) zone.perNotePitchbendRange
                                 : 0.0f;
    const auto masterValue = dimensions[pitchbendDimension].lastValueReceivedOnChannel[(size_t) zone.getMasterChannel() - 1];
    note.totalPitchbendInSemitones = noteSemitones + masterValue.asSignedFloat() * (float) zone.masterPitchbendRange;
}

void MpeInstrument::handleSustainOrSostenuto (int midiChannel, bool isDown, bool isSostenuto)
{
    // With MPE the pedals act per zone, on the master channel; in legacy mode per channel.
    const auto legacy = isLegacyModeEnabled();
    // A pedal message on a member channel is ignored with MPE.
    if (legacy ? ! getLegacyModeChannelRange().contains (midiChannel) : ! isMasterChannel (midiChannel))
        return;

    const auto layout = getZoneLayout();
    const auto zone = midiChannel == 1 ? layout.getLowerZone() : layout.getUpperZone();

    // Runs backwards because releaseAt may remove note i: the notes that move down have then
    // already been visited, and none is skipped.
    for (int i = numNotes; --i >= 0;)
    {
        auto& note = notes[(size_t) i];
        if (! (legacy ? note.midiChannel == midiChannel : zone.isUsing (note.midiChannel)))
            continue;

        // Pedal down marks only keys that are held now. Pedal up ends notes whose key is already
        // up and turns marked held keys back into plain ones, which then end with their own
        // note-off.
        if (note.keyState == juce::MPENote::keyDown && isDown)
            note.keyState = juce::MPENote::keyDownAndSustained;
        else if (note.keyState == juce::MPENote::sustained && ! isDown)
            note.keyState = juce::MPENote::off;
        else if (note.keyState == juce::MPENote::keyDownAndSustained && ! isDown)
            note.keyState = juce::MPENote::keyDown;

        if (note.keyState == juce::MPENote::off)
        {
            // The velocity is the one endNote stored when the key came up.
            releaseAt (i, note.noteOffVelocity);
        }
        else
        {
            const auto changed = note;
            expressionListeners.call ([&] (Listener& l) { l.noteKeyStateChanged (changed); });
        }
    }

    // Sostenuto holds only the notes found above. Sustain is also remembered per channel, so that
    // noteOn starts later notes as sustained.
    if (isSostenuto)
        return;

    isChannelSustained[(size_t) midiChannel - 1] = isDown;
    if (! legacy && zone.isActive())
    {
        const auto first = zone.getFirstMemberChannel(), last = zone.getLastMemberChannel();
        // The members of an upper zone count downwards from 15: with 7 members the first is 15 and
        // the last 9, so the loop has to order the two and run 9 .. 15.
        for (int c = juce::jmin (first, last); c <= juce::jmax (first, last); ++c)
            if (c >= 1 && c <= 16)
                isChannelSustained[(size_t) c - 1] = isDown;
    }
}

void MpeInstrument::releaseNotesOfChannelOrZone (int midiChannel)
{
    // "Reset all controllers" and "all notes off": per channel in legacy mode, per zone with MPE.
    const juce::ScopedLock sl (lock);

    if (isLegacyModeEnabled())
    {
        if (! getLegacyModeChannelRange().contains (midiChannel))
            return;

        // Backwards again, as each release closes the gap in the array.
        for (int i = numNotes; --i >= 0;)
            if (notes[(size_t) i].midiChannel == midiChannel)
                releaseAt (i, conventionalNoteOffVelocity());
    }
    else if (isMasterChannel (midiChannel))
    {
        // With MPE only the master channel gets here; the message on a member channel releases
        // nothing.
        const auto layout = getZoneLayout();
        const auto zone = midiChannel == 1 ? layout.getLowerZone() : layout.getUpperZone();

        for (int i = numNotes; --i >= 0;)
            if (zone.isUsing (notes[(size_t) i].midiChannel))
                releaseAt (i, conventionalNoteOffVelocity());
    }
}

//==============================================================================
int MpeInstrument::findIndex (int midiChannel, int initialNote) const noexcept
{
    // At most one note can match, because noteOn releases a note with the same channel and key
    // before adding another.
    for (int i = 0; i < numNotes; ++i)
        if (notes[(size_t) i].midiChannel == midiChannel && notes[(size_t) i].initialNote == initialNote)
            return i;
    return -1;
}

juce::MPENote MpeInstrument::findNote (int midiChannel, int initialNote) const noexcept
{
    const auto index = findIndex (midiChannel, initialNote);
    return index >= 0 ? notes[(size_t) index] : juce::MPENote();
}

juce::MPENote MpeInstrument::getNote (int index) const noexcept
{
    return index >= 0 && index < numNotes ? notes[(size_t) index] : juce::MPENote();
}

const juce::MPENote* MpeInstrument::findLastNotePlayed (int midiChannel) const noexcept
{
    // The first hit from the end is the newest held key. The pointer leads into the array, so it
    // is good only until a note is added or removed.
    for (int i = numNotes; --i >= 0;)
        if (notes[(size_t) i].midiChannel == midiChannel && isKeyDown (notes[(size_t) i]))
            return &notes[(size_t) i];
    return nullptr;
}

juce::MPENote MpeInstrument::getMostRecentNote (int midiChannel) const noexcept
{
    const auto* note = findLastNotePlayed (midiChannel);
    return note != nullptr ? *note : juce::MPENote();
}

juce::MPENote* MpeInstrument::findTrackedNote (int midiChannel, TrackingMode mode) noexcept
{
    // The cast is sound because the array belongs to this object, which is not const here.
    if (mode == lastNotePlayedOnChannel)
        return const_cast<juce::MPENote*> (findLastNotePlayed (midiChannel));

    juce::MPENote* result = nullptr;
    for (int i = numNotes; --i >= 0;)
    {
        auto& note = notes[(size_t) i];
        if (note.midiChannel != midiChannel || ! isKeyDown (note))
            continue;

        if (result == nullptr || (mode == lowestNoteOnChannel ? note.initialNote < result->initialNote
                                                              : note.initialNote > result->initialNote))
            result = &note;
    }
    // allNotesOnChannel has no single tracked note and gives nullptr; updateDimension handles that
    // mode before asking.
    return mode == lowestNoteOnChannel || mode == highestNoteOnChannel ? result : nullptr;
}

// The index must be that of a listed note. The note leaves the list before listeners are told, so
// one that looks it up during noteReleased no longer finds it.
void MpeInstrument::releaseAt (int index, juce::MPEValue noteOffVelocity)
{
    auto released = notes[(size_t) index];
    released.keyState = juce::MPENote::off;
    released.noteOffVelocity = noteOffVelocity;
    removeAt (index);
    expressionListeners.call ([&] (Listener& l) { l.noteReleased (released); });
}

void MpeInstrument::removeAt (int index) noexcept
{
    // Closes the gap and keeps the playing order without allocating: with 4 notes and index 1,
    // slots 2 and 3 move to 1 and 2. Slot 3 keeps old contents, which numNotes, now 3, excludes.
    std::move (notes.begin() + index + 1, notes.begin() + numNotes, notes.begin() + index);
    --numNotes;
}
} // namespace osmira::synth
