#pragma once

#include <string>
#include <vector>

namespace osmira::bench
{
/** A VST2 synth loaded from its shared library and driven directly through its entry point (open, rate,
    block size, resume, MIDI events, processReplacing), with nothing else a host might ask of it. Kept
    apart from the framework, whose headers declare the VST2 types differently. One thread. */
class DirectVst2Synth
{
public:
    DirectVst2Synth (const std::string& path, double sampleRate, int blockSize);
    ~DirectVst2Synth();

    bool isLoaded() const noexcept { return effect != nullptr; }

    /** Note-ons on channel 1, taken by the next processed block. */
    void sendNotes (const std::vector<int>& notes, int velocity);

    /** Renders one block (at most the prepared size); returns the left channel. */
    const float* process (int numSamples);

private:
    long dispatch (int opcode, int index, long value, void* ptr, float opt);

    void* library = nullptr;
    void* effect = nullptr;
    int blockSize = 0;
    std::vector<std::vector<float>> inputs, outputs;
    std::vector<float*> inputPointers, outputPointers;
    std::vector<char> midiEvents, eventList;
};
} // namespace osmira::bench
