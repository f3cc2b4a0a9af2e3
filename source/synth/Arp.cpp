#include "synth/Arp.h"

#include "synth/ArpPatterns.h"
#include "synth/NoteEventBytes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace osmira::midi
{
namespace
{
// Step length in beats per "ArpRate" index ("1/1" .. "1/32"), stored as single-precision values.
constexpr std::array<float, Arp::numRates> rateBeats{
    4.0f,        3.0f, 8.0f / 3.0f, 2.0f,        1.5f,  4.0f / 3.0f, 1.0f,        0.75f,
    2.0f / 3.0f, 0.5f, 0.375f,      1.0f / 3.0f, 0.25f, 0.1875f,     1.0f / 6.0f, 0.125f,
};

// Keeps a step inside int range however slow the tempo or high the rate.
constexpr double maxStepLengthInSamples = 1 << 30;
} // namespace

Arp::Arp (dsp::DawSyncHandler& tempoHandler, ScriptedRandom scriptedRandom)
    : tempoSource (tempoHandler), scripted (scriptedRandom)
{
    clearRecords();
    tempoSource.addListener (this);
}

Arp::~Arp()
{
    tempoSource.removeListener (this);
}

void Arp::prepare (double newSampleRate, int maxBlockSize)
{
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
        sampleRate = newSampleRate;

    scratch.ensureSize ((size_t)getRequiredMidiBufferBytes (maxBlockSize));
    reset();
}

void Arp::reset() noexcept
{
    heldCount = 0;
    clearStepState();
}

int Arp::getRequiredMidiBufferBytes (int maxBlockSize) noexcept
{
    return 64 * std::max (1, maxBlockSize) + maxHeldNotes * bytesPerNoteEvent;
}

double Arp::getRateInBeats (int rate) noexcept
{
    return (double)rateBeats[(size_t)std::clamp (rate, 0, numRates - 1)];
}

int Arp::getStepLengthInSamples (int rate) const noexcept
{
    // The handler only hands out valid tempi, but a step of zero or infinite length must never happen.
    const double bpm = tempo.load (std::memory_order_relaxed);
    const double safeBpm = (bpm > 0.0 && std::isfinite (bpm)) ? bpm : dsp::DawSyncHandler::defaultTempo;
    const double samples = getRateInBeats (rate) * (60.0 / safeBpm) * sampleRate;
    return (int)std::clamp (samples, 1.0, maxStepLengthInSamples);
}

void Arp::process (juce::MidiBuffer& midi, int numSamples, const Settings& settings) noexcept
{
    clearRecords();

    if (!settings.enabled && heldCount == 0)
        return;

    scratch.clear();

    for (const auto event : midi)
    {
        const auto* data = event.data;
        const int type = event.numBytes >= 3 ? (data[0] & 0xf0) : 0;

        if (type != 0x90 && type != 0x80)
        {
            scratch.addEvent (data, event.numBytes, event.samplePosition);
            continue;
        }

        if (!settings.enabled)
        {
            // Switched off with keys still held: let go of them once, then pass notes straight through.
            if (heldCount > 0)
            {
                for (int i = 0; i < heldCount; ++i)
                {
                    const auto& key = held[(size_t)i];
                    sendNoteOff (scratch, {key.note, key.velocity, key.channel, key}, 0);
                }

                if (noteSounding)
                    sendNoteOff (scratch, soundingNote, 0);

                reset();
            }

            scratch.addEvent (data, event.numBytes, event.samplePosition);
            continue;
        }

        handleNoteEvent (data, type == 0x90 && data[2] > 0);
    }

    generateSteps (scratch, numSamples, settings);
    midi.swapWith (scratch);
}

void Arp::handleNoteEvent (const juce::uint8* data, bool isNoteOn)
{
    const int note = data[1];
    const int channel = (data[0] & 0x0f) + 1;

    removeHeldNote (note, channel);

    if (isNoteOn && heldCount < maxHeldNotes)
        held[(size_t)heldCount++] = {note, (float)data[2] / 127.0f, channel};

    updateSortedNotes();
}

void Arp::removeHeldNote (int note, int channel) noexcept
{
    const auto end = std::remove_if (held.begin(), held.begin() + heldCount,
                                     [=] (const HeldNote& key) { return key.isSameKey (note, channel); });
    heldCount = (int)(end - held.begin());
}

void Arp::updateSortedNotes() noexcept
{
    std::copy (held.begin(), held.begin() + heldCount, sorted.begin());
    std::sort (sorted.begin(), sorted.begin() + heldCount,
               [] (const HeldNote& a, const HeldNote& b) { return a.note != b.note ? a.note < b.note : a.channel < b.channel; });

    if (heldCount == 0)
    {
        // Last key released: silence at once, and the next key starts the sequence from its first step.
        if (noteSounding)
            sendNoteOff (scratch, soundingNote, 0);

        clearStepState();
        return;
    }

    stepIndex %= heldCount;
}

void Arp::clearStepState() noexcept
{
    stepIndex = 0;
    patternPosition = 0;
    samplesUntilNextStep = 0;
    noteOffCountdown = -1;
    swingCountdown = 0;
    soundingNote = {};
    noteSounding = false;
    swungNotePending = false;
    offBeat = false;
}

void Arp::generateSteps (juce::MidiBuffer& buffer, int numSamples, const Settings& settings) noexcept
{
    if (heldCount == 0 || !settings.enabled || numSamples < 1)
        return;

    const int stepLength = getStepLengthInSamples (settings.rate);

    // Walk from event to event: step boundaries, the swung note's start and the note's end.
    int position = 0;

    while (position < numSamples)
    {
        if (samplesUntilNextStep <= 0)
            playStep (buffer, position, stepLength, settings);

        if (swungNotePending && swingCountdown <= 0)
        {
            sendNoteOn (buffer, soundingNote, position);
            noteSounding = true;
            swungNotePending = false;
        }

        if (noteSounding && noteOffCountdown == 0)
        {
            sendNoteOff (buffer, soundingNote, position);
            noteSounding = false;
            noteOffCountdown = -1;
        }

        // Every pending countdown is at least 1 here, so the walk always moves on.
        int advance = std::min (numSamples - position, samplesUntilNextStep);

        if (swungNotePending)
            advance = std::min (advance, swingCountdown);

        if (noteSounding && noteOffCountdown > 0)
            advance = std::min (advance, noteOffCountdown);

        samplesUntilNextStep -= advance;

        if (swungNotePending)
            swingCountdown -= advance;

        if (noteSounding && noteOffCountdown > 0)
            noteOffCountdown -= advance;

        position += advance;
    }
}

void Arp::playStep (juce::MidiBuffer& buffer, int position, int stepLength, const Settings& settings) noexcept
{
    // A note never outlasts its step (a swung note that had no time left is still started and ended).
    if (swungNotePending)
    {
        sendNoteOn (buffer, soundingNote, position);
        noteSounding = true;
        swungNotePending = false;
    }

    if (noteSounding)
    {
        sendNoteOff (buffer, soundingNote, position);
        noteSounding = false;
        noteOffCountdown = -1;
    }

    const auto mode = (Mode)std::clamp (settings.mode, 0, 4);
    const int octave = std::clamp (settings.octave, -2, 2);
    const float gate = std::clamp (settings.gateLength, 0.0f, 1.0f);
    const float swing = std::clamp (settings.swing, 0.0f, 1.0f);
    const auto& pattern = getArpPattern (settings.pattern);

    // Up/Down turns round without repeating the end notes: C E G E.
    const int notesPerOctave = (mode == Mode::upDown && heldCount > 1) ? 2 * heldCount - 2 : heldCount;
    const int cycleLength = notesPerOctave * (std::abs (octave) + 1);
    const int cyclePosition = stepIndex % cycleLength;
    const int octaveNumber = octave == 0 ? 0 : (octave < 0 ? -1 : 1) * (cyclePosition / notesPerOctave);

    // A rest draws nothing from the random source; a played step draws for its chance.
    const bool sounds = pattern.plays (patternPosition) && settings.chance > nextRandom();

    if (sounds)
    {
        const auto& chosen = chooseNote (mode, cyclePosition % notesPerOctave);
        const int note = chosen.note + 12 * octaveNumber;

        // A note moved out of the MIDI range by the octave range is not played: a rest, not another pitch.
        if (note >= 0 && note <= 127)
        {
            soundingNote = {note, chosen.velocity, chosen.channel, chosen};

            if (offBeat)
            {
                // The swung note starts late and is shortened so that delay plus gate stay within the step.
                swingCountdown = (int)((float)stepLength * swing);
                noteOffCountdown = (int)((float)(stepLength - swingCountdown) * gate);
                swungNotePending = true;
            }
            else
            {
                sendNoteOn (buffer, soundingNote, position);
                noteSounding = true;
                noteOffCountdown = (int)((float)stepLength * gate);
            }
        }
    }

    stepIndex = (stepIndex + 1) % cycleLength;
    patternPosition = (patternPosition + 1) % pattern.length;
    samplesUntilNextStep += stepLength;
    offBeat = !offBeat;
}

const HeldNote& Arp::chooseNote (Mode mode, int position) noexcept
{
    const int count = heldCount;

    switch (mode)
    {
        case Mode::down:
            return sorted[(size_t)(count - 1 - position % count)];

        case Mode::upDown:
        {
            if (count == 1)
                return sorted[0];

            const int k = position % (2 * count - 2);
            return sorted[(size_t)(k < count ? k : 2 * count - 2 - k)];
        }

        case Mode::random:
            return sorted[(size_t)std::clamp ((int)(nextRandom() * (float)count), 0, count - 1)];

        case Mode::assign:
            return held[(size_t)(position % count)];

        case Mode::up:
        default:
            return sorted[(size_t)(position % count)];
    }
}

void Arp::sendNoteOn (juce::MidiBuffer& buffer, const SoundingNote& note, int position) noexcept
{
    const juce::uint8 data[3] = {(juce::uint8) (0x90 | channelNibble (note.channel)), (juce::uint8) (note.note & 0x7f),
                                 (juce::uint8)std::clamp ((int)std::lround (note.velocity * 127.0f), 0, 127)};
    buffer.addEvent (data, 3, position);
    noteOns.append ({note.note, note.velocity, note.channel, note.source});
}

void Arp::sendNoteOff (juce::MidiBuffer& buffer, const SoundingNote& note, int position) noexcept
{
    const juce::uint8 data[3] = {(juce::uint8) (0x80 | channelNibble (note.channel)), (juce::uint8) (note.note & 0x7f), 0};
    buffer.addEvent (data, 3, position);
    noteOffs.append ({note.note, note.velocity, note.channel, note.source});
}
} // namespace osmira::midi
