#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Cuts the host's blocks into sub-blocks of exactly `size` samples on one grid that runs on from
    block to block, so the engine renders the same whatever lengths the host sends and wherever it
    cuts: 1 sample, 31, 4096, a different length every call, or none at all.

    The output runs `latency` samples behind the input (the processor reports it to the host): a
    sub-block is rendered once the host's blocks have brought every event that falls in it, and what
    it renders past the end of a block comes out at the start of the next. Events keep their exact
    sample positions, taken from the input's time line.

    prepare on the message thread, never during a block; process on the audio thread, where it
    never allocates (a host that sends more MIDI than its announced block size may make the event
    buffers grow once). */
class SubBlockGrid
{
public:
    static constexpr int size = 32;
    static constexpr int latency = size;

    /** Renders one sub-block of `size` samples; the processor implements it. Audio thread. */
    class Renderer
    {
    public:
        virtual ~Renderer() = default;

        /** Adds the sub-block's sound to destination from destinationStart. midi holds its events at
            positions 0 .. size - 1; inputStart is where the sub-block starts on the current host
            block's input time line (negative when it began in an earlier block). Returns false when it
            added nothing (destination left exactly as it was). */
        virtual bool renderSubBlock (juce::AudioBuffer<float>& destination, int destinationStart,
                                     const juce::MidiBuffer& midi, int inputStart) = 0;
    };

    /** Room for numChannels and the events of blocks up to maximumBlockSize. The first time, and for
        another number of channels, the grid starts with one sub-block of silence to hand out;
        prepared again for as many channels, it runs on where it was. Events still waiting are always
        kept, so a prepare between blocks loses no note-off. */
    void prepare (int numChannels, int maximumBlockSize);

    /** Writes the block's output (every channel the grid was prepared for): first what earlier calls
        rendered, then every sub-block the block completes. blockMidi holds the block's events at
        their positions (outside 0 .. numSamples taken as the nearest end). Returns true when all it
        wrote is exact silence. Audio thread. */
    bool process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& blockMidi, Renderer& renderer);

    bool isPrepared() const noexcept { return ahead.getNumSamples() == size; }

    /** Rendered samples not yet handed out, 1 .. size between blocks. */
    int getNumSamplesAhead() const noexcept { return aheadCount; }

private:
    /** Moves the waiting events of the sub-block that starts `offset` samples after the next one into
        subBlockMidi, at positions relative to its start. */
    void takeSubBlockMidi (int offset) noexcept;
    /** Forgets the events of the consumed sub-blocks and times the rest from the next one. */
    void dropRenderedEvents (int numRendered) noexcept;
    /** Copies n samples from the rendered-ahead buffer into buffer at outputStart. */
    void copyAhead (juce::AudioBuffer<float>& buffer, int outputStart, int n) noexcept;

    juce::AudioBuffer<float> ahead; // one sub-block rendered ahead of the output
    int aheadOffset = 0, aheadCount = 0;
    bool aheadSilent = true;
    juce::MidiBuffer waiting, spare; // events not yet rendered, timed from the next sub-block's start
    juce::MidiBuffer subBlockMidi;
};
