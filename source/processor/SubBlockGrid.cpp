#include "SubBlockGrid.h"

#include <algorithm>

void SubBlockGrid::prepare (int numChannels, int maximumBlockSize)
{
    // Prepared again for as many channels (a host that prepares between blocks, whatever the size):
    // the grid runs on, so the sound neither stops nor moves.
    const auto channels = std::max (1, numChannels);
    if (! isPrepared() || ahead.getNumChannels() != channels)
    {
        ahead.setSize (channels, size);
        ahead.clear();
        aheadOffset = 0;
        aheadCount = latency;
        aheadSilent = true;
    }

    // Dense MIDI: 64 bytes per sample of the longest block and of the sub-block still waiting.
    const auto eventBytes = (size_t) (std::max (maximumBlockSize, size) + size) * 64;
    waiting.ensureSize (eventBytes);
    spare.ensureSize (eventBytes);
    subBlockMidi.ensureSize (eventBytes);
}

bool SubBlockGrid::process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& blockMidi, Renderer& renderer)
{
    if (! isPrepared())
        return true;

    const auto numSamples = buffer.getNumSamples();

    // The block's input time line starts this many samples after the next sub-block's start.
    const auto nextStartToBlock = latency - aheadCount;
    for (const auto metadata : blockMidi)
        waiting.addEvent (metadata.data, metadata.numBytes, juce::jlimit (0, numSamples, metadata.samplePosition) + nextStartToBlock);

    // What earlier calls rendered comes out first; a block shorter than that completes no sub-block.
    const auto fromAhead = std::min (aheadCount, numSamples);
    copyAhead (buffer, 0, fromAhead);
    auto silent = aheadSilent;
    aheadOffset += fromAhead;
    aheadCount -= fromAhead;

    if (aheadCount > 0)
        return silent;

    // Sub-block k starts at output position fromAhead + k * size, `latency` samples after its input.
    auto rendered = 0;
    for (auto outputStart = fromAhead; outputStart <= numSamples; outputStart += size)
    {
        takeSubBlockMidi (rendered);
        rendered += size;

        if (outputStart + size <= numSamples)
        {
            silent = ! renderer.renderSubBlock (buffer, outputStart, subBlockMidi, outputStart - latency) && silent;
            continue;
        }

        // It runs past the block's end: its head goes out now, the rest at the start of the next block.
        ahead.clear();
        aheadSilent = ! renderer.renderSubBlock (ahead, 0, subBlockMidi, outputStart - latency);
        const auto head = numSamples - outputStart;
        aheadOffset = 0;
        aheadCount = size;
        copyAhead (buffer, outputStart, head);
        aheadOffset = head;
        aheadCount = size - head;
        silent = silent && aheadSilent;
        break;
    }

    dropRenderedEvents (rendered);
    return silent;
}

void SubBlockGrid::copyAhead (juce::AudioBuffer<float>& buffer, int outputStart, int n) noexcept
{
    if (n <= 0)
        return;

    for (int channel = 0; channel < std::min (buffer.getNumChannels(), ahead.getNumChannels()); ++channel)
        buffer.copyFrom (channel, outputStart, ahead, channel, aheadOffset, n);
}

void SubBlockGrid::takeSubBlockMidi (int offset) noexcept
{
    subBlockMidi.clear();

    for (auto it = waiting.findNextSamplePosition (offset); it != waiting.cend(); ++it)
    {
        const auto metadata = *it;

        if (metadata.samplePosition >= offset + size)
            break;

        subBlockMidi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition - offset);
    }
}

void SubBlockGrid::dropRenderedEvents (int numRendered) noexcept
{
    spare.clear();

    for (auto it = waiting.findNextSamplePosition (numRendered); it != waiting.cend(); ++it)
    {
        const auto metadata = *it;
        spare.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition - numRendered);
    }

    waiting.swapWith (spare);
}
