#pragma once

#include "HV_Shared_Lib/dsp/RandomSource.h"
#include "dsp/DawSyncHandler.h"
#include "synth/GeneratedNoteTracker.h"
#include "synth/HeldNote.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace osmira::midi
{
/** One layer's arpeggiator. While on, it absorbs the slice's note events as held keys and replaces
    them with a stepped sequence of generated notes at the host tempo: the held notes visited in the
    chosen order across up to two octaves, each step played or rested by a rhythm pattern and a chance
    value, with gate length and swing. Other events pass through at their positions. Every generated
    note event is recorded with the key behind it (the tracker base).

    Steps run free from the first held key; there is no alignment to the host's bar position, only to
    its tempo. Everything runs on the audio thread except where a function says otherwise; nothing
    allocates after prepare(). */
class Arp : public dsp::DawSyncHandler::Listener, public GeneratedNoteTracker<2048>
{
public:
    enum class Mode
    {
        up = 0,
        down,
        upDown,
        random,
        assign
    };

    /** The arpeggiator's parameters of its layer, read once per slice; the layer fills it from the
        parameter model ("ArpEnable", "ArpRate", "ArpOctave", "ArpGateLength", "ArpSwing", "ArpMode",
        "ArpPattern", "ArpChance"). */
    struct Settings
    {
        bool enabled = false;
        int rate = 6;            // index into the rate table, 0 "1/1" .. 15 "1/32"
        int octave = 0;          // -2..2: octave range, negative goes down
        float gateLength = 0.5f; // 0.1..1, note length as a fraction of the step
        float swing = 0.f;       // 0..1, delay of every second step as a fraction of the step
        int mode = 0;            // Mode
        int pattern = 1;         // 1..25
        float chance = 1.f;      // 0..1, probability that a played step sounds
    };

    /** Numbers in [0, 1) that a test puts in place of the arpeggiator's own random source. */
    using ScriptedRandom = float (*)();

    static constexpr int numRates = 16;
    static constexpr int maxHeldNotes = 128 * 16; // every (note, channel) pair once

    /** Registers with the tempo handler, whose listener tempo field the steps read. Message thread. */
    explicit Arp (dsp::DawSyncHandler& tempoSource, ScriptedRandom scriptedRandom = nullptr);

    /** Leaves the tempo handler. Message thread. */
    ~Arp() override;

    /** Message thread, never while process() runs: stores the rate, sizes the scratch MIDI storage and
        resets the running state. */
    void prepare (double sampleRate, int maxBlockSize);

    /** Starts the chance and Random-mode draws from seed (unseeded: a fresh one). Not during process(). */
    void setRandomSeed (std::uint64_t seed) noexcept { random = halvane::RandomSource (seed); }

    /** Forgets the held keys and clears the step state; the record lists are left alone. */
    void reset() noexcept;

    /** Rewrites the slice's events in place (positions 0 .. numSamples - 1). The buffer handed in
        must have at least getRequiredMidiBufferBytes() bytes of storage, because the output is built
        in the scratch buffer and the two are swapped. */
    void process (juce::MidiBuffer& midi, int numSamples, const Settings& settings) noexcept;

    /** Bytes of MIDI storage the layer's slice buffer needs for a given largest slice. */
    static int getRequiredMidiBufferBytes (int maxBlockSize) noexcept;

    /** Step length in beats of a rate index (clamped to 0..15). */
    static double getRateInBeats (int rate) noexcept;

    /** Step length in samples at the listener's tempo and the sample rate; never below 1, and a tempo
        that is not a positive finite number counts as 120 BPM. */
    int getStepLengthInSamples (int rate) const noexcept;

    int getNumHeldNotes() const noexcept { return heldCount; }
    const HeldNote& getHeldNote (int index) const noexcept { return held[(size_t)index]; }

private:
    struct SoundingNote
    {
        int note = 0;
        float velocity = 0.f;
        int channel = 1;
        HeldNote source;
    };

    void handleNoteEvent (const juce::uint8* data, bool isNoteOn);
    void removeHeldNote (int note, int channel) noexcept;
    void updateSortedNotes() noexcept;
    void clearStepState() noexcept;
    void generateSteps (juce::MidiBuffer& buffer, int numSamples, const Settings& settings) noexcept;
    void playStep (juce::MidiBuffer& buffer, int position, int stepLength, const Settings& settings) noexcept;
    const HeldNote& chooseNote (Mode mode, int position) noexcept;
    void sendNoteOn (juce::MidiBuffer& buffer, const SoundingNote& note, int position) noexcept;
    void sendNoteOff (juce::MidiBuffer& buffer, const SoundingNote& note, int position) noexcept;

    float nextRandom() noexcept { return scripted != nullptr ? scripted() : random.nextFloat(); }

    dsp::DawSyncHandler& tempoSource;
    ScriptedRandom scripted;
    halvane::RandomSource random;
    double sampleRate = 44100.0;

    std::array<HeldNote, maxHeldNotes> held{};   // in played order
    std::array<HeldNote, maxHeldNotes> sorted{}; // by note number, then channel
    int heldCount = 0;

    juce::MidiBuffer scratch;

    // Step state.
    int stepIndex = 0;
    int patternPosition = 0;
    int samplesUntilNextStep = 0;
    int noteOffCountdown = -1; // samples until the sounding note ends, -1 = none
    int swingCountdown = 0;    // samples until the pending swung note starts
    SoundingNote soundingNote;
    bool noteSounding = false;
    bool swungNotePending = false;
    bool offBeat = false; // every second step is swung
};
} // namespace osmira::midi
