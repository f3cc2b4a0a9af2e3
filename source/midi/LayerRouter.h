#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace osmira::midi
{
/** Splits the MIDI of one sub-block between layer A and layer B by the layer mode (A, B, Stack,
    Split at the split note, Alternate), withholds note-offs while the global hold is on, and links
    the mod wheel and pitch bend with their parameters.

    Everything runs on the audio thread inside processMidi, with fixed-size tables: the parameters
    are read as atomic values once per sub-block, so host automation and on-screen wheels reach both
    layers at the start of the next sub-block and MIDI wheel messages at their own sample position,
    even in hosts (and offline renders) that never pump a message loop.

    A MIDI wheel message stores the wheel parameter's new value at once (an atomic store, no lock);
    telling the host and the parameter's listeners, which takes the framework's listener locks, waits
    for the message thread's timer. The timer looks four times a second while the wheels rest and 30
    times a second for a second after one moved, so a resting instance costs its message thread almost
    nothing and a moving wheel is followed smoothly.
*/
class LayerRouter : private juce::Timer
{
public:
    enum LayerMode
    {
        modeA = 0,
        modeB = 1,
        modeStack = 2,
        modeSplit = 3,
        modeAlternate = 4
    };

    /** The global parameters the router reads and writes. */
    struct Bindings
    {
        juce::RangedAudioParameter& layerMode;
        juce::RangedAudioParameter& splitNote;
        juce::RangedAudioParameter& globalHold;
        juce::RangedAudioParameter& modWheel;
        juce::RangedAudioParameter& pitchBend;
    };

    /** Message thread. The MPE instrument (layer A's) decides who owns a pitch-bend message. */
    LayerRouter (const Bindings& bindings, const juce::MPEInstrument& mpeInstrument);
    ~LayerRouter() override;

    static constexpr int movingIntervalMs = 33;
    static constexpr int restingIntervalMs = 250;
    static constexpr juce::uint32 movingHoldMs = 1000;

    /** Message thread: tells the host and the listeners of every wheel parameter MIDI has moved since
        the last call; true when one had moved. The router's timer calls it. */
    bool notifyMovedWheels();

    /** The timer's interval now (tests). */
    int getPollIntervalMs() const noexcept { return getTimerInterval(); }

    /** Audio thread, once per sub-block: clears and refills both layer buffers from in. */
    void processMidi (const juce::MidiBuffer& in, juce::MidiBuffer& outA, juce::MidiBuffer& outB) noexcept;

    /** The pitch-wheel position (0..16383) of a pitch-bend parameter value (-1..1); 0 gives 8192. */
    static int pitchWheelFromParameter (float plainValue) noexcept;
    /** The pitch-bend parameter value (-1..1) of a pitch-wheel position; 8192 gives exactly 0. */
    static float parameterFromPitchWheel (int pitchWheel) noexcept;

private:
    struct NoteRecord
    {
        int note = 0;
        float velocity = 0.0f;
        int channel = 0;
    };

    /** Fixed-capacity list of note records; appends beyond the capacity are dropped. */
    class NoteList
    {
    public:
        static constexpr int capacity = 256;

        void append (const NoteRecord& record) noexcept;
        bool contains (int note, int channel) const noexcept;
        void removeFirst (int note, int channel) noexcept;
        void removeAll (int note, int channel) noexcept;
        void clear() noexcept { size = 0; }
        int getSize() const noexcept { return size; }
        const NoteRecord& operator[] (int index) const noexcept { return records[(size_t) index]; }

    private:
        void removeAt (int index) noexcept;

        std::array<NoteRecord, capacity> records {};
        int size = 0;
    };

    struct LayerState
    {
        NoteList heldNotes;
        NoteList heldNoteOffs;
    };

    int readLayerMode() const noexcept;
    bool modeSendsToA (int mode, int note) const noexcept;
    bool modeSendsToB (int mode, int note) const noexcept;
    void followParameters (juce::MidiBuffer& outA, juce::MidiBuffer& outB) noexcept;
    void handleNoteOn (const juce::MidiMessage& message, int position, juce::MidiBuffer& outA, juce::MidiBuffer& outB) noexcept;
    void handleNoteOff (const juce::MidiMessage& message, int position, juce::MidiBuffer& outA, juce::MidiBuffer& outB) noexcept;
    void handleNoteOffForLayer (LayerState& layer, const juce::MidiMessage& message, int position, juce::MidiBuffer& out) noexcept;
    void releaseHeldNoteOffs (LayerState& layer, juce::MidiBuffer& out) noexcept;
    bool pitchBendBelongsToParameter (int channel) const noexcept;
    void setParameterFromMidi (juce::RangedAudioParameter& parameter, std::atomic<bool>& moved, float plainValue) noexcept;
    void timerCallback() override;

    static void addToBoth (const juce::MidiMessage& message, int position, juce::MidiBuffer& outA, juce::MidiBuffer& outB) noexcept;

    Bindings parameters;
    const juce::MPEInstrument& mpeInstrument;

    LayerState layerA, layerB;
    int alternateLayer = 1;
    int lastLayerMode = 0;
    bool holdOn = false;

    // What the layers last heard of the wheels, so a parameter change made here from MIDI is not echoed.
    float lastModWheel = 0.0f;
    float lastPitchBend = 0.0f;

    // Set on the audio thread when MIDI moved a wheel parameter; the message thread notifies.
    std::atomic<bool> modWheelMoved { false }, pitchBendMoved { false };
    juce::uint32 lastMovement = 0;
};
} // namespace osmira::midi
