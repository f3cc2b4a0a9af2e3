#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

/** Where a render goes: a 24-bit WAV file written block by block, so memory does not grow with the
    render's length.

    A regular file (new or existing) is written beside its target and renamed over it only once every
    write, the flush and the close succeeded; on any failure the target stays as it was and nothing
    is left behind. A device (/dev/null, /dev/full) is written in place. A folder or any other kind
    of file is refused. */
class RenderOutput
{
public:
    /** Fills the writer block by block; returns false (with a message in error) to abandon. */
    using Render = std::function<bool (juce::AudioFormatWriter& writer, juce::String& error)>;

    /** Writes the file; true only when every byte reached it. error says why not. */
    static bool write (const juce::File& target, double sampleRate, int numChannels, const Render& render, juce::String& error);

private:
    static bool writeInto (juce::OutputStream& stream, double sampleRate, int numChannels, const Render& render, juce::String& error);
};
