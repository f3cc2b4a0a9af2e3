/*
 * Splits one MIDI stream into a buffer for each of two layers, choosing by layer mode who gets a
 * note-on. Each block first turns parameter changes into events at sample 0, then routes the
 * incoming events in order. Wheel messages also move their parameters, but listeners are told
 * later, from a timer on the message thread, through two atomic flags. Each layer keeps its own
 * list of keys that are down and of note-offs withheld by hold.
 */
#include "LayerRouter.h"

#include <cmath>
#include <utility>

namespace osmira::midi
{
namespace
{
    float plainValueOf (const juce::RangedAudioParameter& parameter) noexcept
    {
        return parameter.convertFrom0to1 (parameter.getValue());
    }

    // The centre isn't the exact middle: there are 8192 steps below it and 8191 above, so each
    // side is scaled by its own span.
    constexpr int pitchWheelCentre = 8192;
    constexpr int pitchWheelMaximum = 16383;
} // namespace

//==============================================================================
void LayerRouter::NoteList::append (const NoteRecord& record) noexcept
{
    // A full list drops the new record without a sign, so nothing is allocated while MIDI is
    // processed.
    if (size < capacity)
        records[(size_t) size++] = record;
}

bool LayerRouter::NoteList::contains (int note, int channel) const noexcept
{
    for (int i = 0; i < size; ++i)
        if (records[(size_t) i].note == note && records[(size_t) i].channel == channel)
            return true;

    return false;
}

void LayerRouter::NoteList::removeAt (int index) noexcept
{
    // Closes the gap by shifting, which keeps the records in order of arrival. The index isn't
    // checked, so it must lie inside the list.
    for (int i = index; i + 1 < size; ++i)
        records[(size_t) i] = records[(size_t) i + 1];

    --size;
}

void LayerRouter::NoteList::removeFirst (int note, int channel) noexcept
{
    // Takes out just the oldest match, so a key struck twice still counts as down after one
    // note-off.
    for (int i = 0; i < size; ++i)
    {
        if (records[(size_t) i].note == note && records[(size_t) i].channel == channel)
        {
            removeAt (i);
            return;
        }
    }
}

void LayerRouter::NoteList::removeAll (int note, int channel) noexcept
{
    // Runs backwards, because removal shifts later records down and a forward loop would skip the
    // one after each match.
    for (int i = size; --i >= 0;)
        if (records[(size_t) i].note == note && records[(size_t) i].channel == channel)
            removeAt (i);
}

//==============================================================================
LayerRouter::LayerRouter (const Bindings& bindings, const juce::MPEInstrument& mpe)
    : parameters (bindings), mpeInstrument (mpe)
{
    // The layers start from the parameters' current positions, so nothing is sent until they move.
    lastModWheel = plainValueOf (parameters.modWheel);
    lastPitchBend = plainValueOf (parameters.pitchBend);
    holdOn = plainValueOf (parameters.globalHold) > 0.5f;
    startTimer (restingIntervalMs);
}

LayerRouter::~LayerRouter()
{
    stopTimer();
}

bool LayerRouter::notifyMovedWheels()
{
    auto any = false;

    // The flag is cleared before listeners are called, so a movement that arrives during the call
    // sets it again and is reported on the next tick.
    for (auto [parameter, moved] : { std::pair { &parameters.modWheel, &modWheelMoved }, std::pair { &parameters.pitchBend, &pitchBendMoved } })
        if (moved->exchange (false))
        {
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
            any = true;
        }

    return any;
}

void LayerRouter::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();

    if (notifyMovedWheels())
        lastMovement = now;

    // The faster interval lasts until movingHoldMs have passed without a wheel movement. The
    // unsigned subtraction stays right when the millisecond counter wraps, and zero stands for no
    // movement so far.
    const auto interval = lastMovement != 0 && now - lastMovement < movingHoldMs ? movingIntervalMs : restingIntervalMs;

    // Restarting a timer resets its countdown, so it is done only on a change.
    if (interval != getTimerInterval())
        startTimer (interval);
}

int LayerRouter::pitchWheelFromParameter (float plainValue) noexcept
{
    const auto v = juce::jlimit (-1.0f, 1.0f, plainValue);
    // Maps -1 to 0, 0 to 8192 and 1 to 16383. For 0.5 the offset is 4095.5, rounded to 4096, which
    // gives 12288.
    const auto span = v < 0.0f ? (float) pitchWheelCentre : (float) (pitchWheelMaximum - pitchWheelCentre);
    return juce::jlimit (0, pitchWheelMaximum, pitchWheelCentre + (int) std::lround (v * span));
}

float LayerRouter::parameterFromPitchWheel (int pitchWheel) noexcept
{
    // The inverse mapping, with the same two spans, so both ends of the wheel reach exactly -1 and
    // 1.
    const auto offset = juce::jlimit (0, pitchWheelMaximum, pitchWheel) - pitchWheelCentre;
    return offset < 0 ? (float) offset / (float) pitchWheelCentre
                      : (float) offset / (float) (pitchWheelMaximum - pitchWheelCentre);
}

int LayerRouter::readLayerMode() const noexcept
{
    return (int) plainValueOf (parameters.layerMode);
}

bool LayerRouter::modeSendsToA (int mode, int note) const noexcept
{
    switch (mode)
    {
        case modeA:
        case modeStack: return true;
        // The split note itself belongs to layer B: with a split at 60, note 59 goes to A and 60
        // to B.
        case modeSplit: return note < (int) plainValueOf (parameters.splitNote);
        // alternateLayer tells which layer played last, 1 for A and 2 for B, so A plays unless it
        // was the last.
        case modeAlternate: return alternateLayer != 1;
        default: return false;
    }
}

bool LayerRouter::modeSendsToB (int mode, int note) const noexcept
{
    switch (mode)
    {
        case modeB:
        case modeStack: return true;
        case modeSplit: return note >= (int) plainValueOf (parameters.splitNote);
        case modeAlternate: return alternateLayer != 2;
        default: return false;
    }
}

void LayerRouter::addToBoth (const juce::MidiMessage& message, int position, juce::MidiBuffer& outA, juce::MidiBuffer& outB) noexcept
{
    outA.addEvent (message, position);
    outB.addEvent (message, position);
}

void LayerRouter::followParameters (juce::MidiBuffer& outA, juce::MidiBuffer& outB) noexcept
{
    const auto mode = readLayerMode();
    if (mode != lastLayerMode)
    {
        lastLayerMode = mode;

        // Entering Alternate starts again with layer A.
        if (mode == modeAlternate)
            alternateLayer = 2;
    }

    const auto hold = plainValueOf (parameters.globalHold) > 0.5f;
    // Acts only on the change from on to off, and lets go of the withheld notes before any event
    // of this block is added.
    if (holdOn && ! hold)
    {
        releaseHeldNoteOffs (layerA, outA);
        releaseHeldNoteOffs (layerB, outB);
    }
    holdOn = hold;

    // Host automation and the on-screen wheels: the layers hear the new position at the sub-block's start.
    if (const auto modWheel = plainValueOf (parameters.modWheel); modWheel != lastModWheel)
    {
        lastModWheel = modWheel;
        // The position is rounded to the nearest controller step: 0.5 gives 63.5 and is sent as
        // 64.
        addToBoth (juce::MidiMessage::controllerEvent (1, 1, juce::jlimit (0, 127, (int) std::lround (modWheel * 127.0f))), 0, outA, outB);
    }

    if (const auto pitchBend = plainValueOf (parameters.pitchBend); pitchBend != lastPitchBend)
    {
        lastPitchBend = pitchBend;
        addToBoth (juce::MidiMessage::pitchWheel (1, pitchWheelFromParameter (pitchBend)), 0, outA, outB);
    }
}

void LayerRouter::releaseHeldNoteOffs (LayerState& layer, juce::MidiBuffer& out) noexcept
{
    for (int i = 0; i < layer.heldNoteOffs.getSize(); ++i)
    {
        const auto& record = layer.heldNoteOffs[i];
        const auto velocity = (juce::uint8) juce::jlimit (0, 127, (int) std::lround (record.velocity * 127.0f));
        out.addEvent (juce::MidiMessage::noteOff (juce::jlimit (1, 16, record.channel), record.note & 0x7f, velocity), 0);
    }

    layer.heldNoteOffs.clear();
}

void LayerRouter::handleNoteOn (const juce::MidiMessage& message, int position, juce::MidiBuffer& outA, juce::MidiBuffer& outB) noexcept
{
    // The mode is read once, so both layers are judged by the same value even if the parameter
    // changes meanwhile.
    const NoteRecord record { message.getNoteNumber(), message.getFloatVelocity(), message.getChannel() };
    const auto mode = readLayerMode();

    if (modeSendsToA (mode, record.note))
    {
        outA.addEvent (message, position);
        layerA.heldNotes.append (record);
    }

    if (modeSendsToB (mode, record.note))
    {
        outB.addEvent (message, position);
        layerB.heldNotes.append (record);
    }

    // Switched after both tests, which need the old value. Starting from 2, the first note goes to
    // A and sets 1, and the next goes to B.
    if (mode == modeAlternate)
        alternateLayer = alternateLayer == 1 ? 2 : 1;
}

void LayerRouter::handleNoteOffForLayer (LayerState& layer, const juce::MidiMessage& message, int position, juce::MidiBuffer& out) noexcept
{
    const auto note = message.getNoteNumber();
    const auto channel = message.getChannel();

    // Hold withholds a note-off just for keys this layer has recorded as down; others pass
    // straight through.
    if (holdOn && layer.heldNotes.contains (note, channel))
    {
        // One withheld note-off per key and channel, with the velocity it arrived with.
        layer.heldNoteOffs.removeAll (note, channel);
        // A note-on with velocity zero also ends a note, but carries no release velocity, so 0 is
        // stored for it.
        layer.heldNoteOffs.append ({ note, message.isNoteOff (false) ? message.getFloatVelocity() : 0.0f, channel });
        layer.heldNotes.removeFirst (note, channel);
        return;
    }

    out.addEvent (message, position);
    layer.heldNotes.removeFirst (note, channel);
}

void LayerRouter::handleNoteOff (const juce::MidiMessage& message, int position, juce::MidiBuffer& outA, juce::MidiBuffer& outB) noexcept
{
    // Both layers get the note-off whatever the mode is now, so changing the mode or split while a
    // key is down doesn't leave its note hanging.
    handleNoteOffForLayer (layerA, message, position, outA);
    handleNoteOffForLayer (layerB, message, position, outB);
}

bool LayerRouter::pitchBendBelongsToParameter (int channel) const noexcept
{
    if (mpeInstrument.isLegacyModeEnabled())
        return true;

    // With MPE zones, only a zone's master channel, 1 or 16, moves the parameter. Bends on other
    // channels belong to single notes and are passed on unchanged with their channel.
    const auto zones = mpeInstrument.getZoneLayout();
    return (zones.getLowerZone().isActive() && channel == 1) || (zones.getUpperZone().isActive() && channel == 16);
}

void LayerRouter::setParameterFromMidi (juce::RangedAudioParameter& parameter, std::atomic<bool>& moved, float plainValue) noexcept
{
    const auto normalised = parameter.convertTo0to1 (plainValue);

    // No gesture: a performance controller is not an edit the host should record as one.
    if (! juce::approximatelyEqual (normalised, parameter.getValue()))
    {
        // The value is stored before the flag is raised, so the timer that sees the flag also
        // finds the new position.
        parameter.setValue (normalised);
        moved.store (true);
    }
}

void LayerRouter::processMidi (const juce::MidiBuffer& in, juce::MidiBuffer& outA, juce::MidiBuffer& outB) noexcept
{
    outA.clear();
    outB.clear();

    // Must run before the loop: the loop overwrites the last wheel values, and a parameter move
    // made since the previous block would then go unnoticed.
    followParameters (outA, outB);

    for (const auto metadata : in)
    {
        const auto message = metadata.getMessage();
        const auto position = metadata.samplePosition;

        // Velocity zero is left out here and accepted as a note-off in the next branch.
        if (message.isNoteOn (false))
        {
            handleNoteOn (message, position, outA, outB);
        }
        else if (message.isNoteOff (true))
        {
            handleNoteOff (message, position, outA, outB);
        }
        else if (message.isControllerOfType (1))
        {
            // The layers hear the wheel at its own position; the parameter follows without an echo.
            setParameterFromMidi (parameters.modWheel, modWheelMoved, (float) message.getControllerValue() / 127.0f);
            // Read back from the parameter, not taken from the message, because range conversion
            // may round it. Otherwise followParameters would see a difference and send the wheel
            // again next block.
            lastModWheel = plainValueOf (parameters.modWheel);
            addToBoth (juce::MidiMessage::controllerEvent (1, 1, message.getControllerValue()), position, outA, outB);
        }
        else if (message.isPitchWheel() && pitchBendBelongsToParameter (message.getChannel()))
        {
            setParameterFromMidi (parameters.pitchBend, pitchBendMoved, parameterFromPitchWheel (message.getPitchWheelValue()));
            lastPitchBend = plainValueOf (parameters.pitchBend);
            addToBoth (juce::MidiMessage::pitchWheel (1, message.getPitchWheelValue()), position, outA, outB);
        }
        else
        {
            // Other controllers, pressure and per-note bends reach both layers at their own sample
            // positions.
            addToBoth (message, position, outA, outB);
        }
    }
}
} // namespace osmira::midi
