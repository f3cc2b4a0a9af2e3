/*
 * Streams a WAV file to its target in one of two ways, chosen by what the path names on disk.
 * Devices are opened and written directly, while new and regular files go through writeFileSafely.
 * Both ways end in writeInto, which puts a WAV writer on the stream, lets the render callback fill
 * it and then completes the header.
 */
#include "RenderOutput.h"

#include "HV_Shared_Lib/utils/SafeFileWriter.h"

#include <sys/stat.h>

namespace
{
/** Lends a stream to a writer that deletes the stream it writes to, so its owner can still check it. */
class LentStream : public juce::OutputStream
{
public:
    // Keeps only a reference, so the stream must outlive this object. Deleting the object leaves
    // that stream open.
    explicit LentStream (juce::OutputStream& streamToUse) : stream (streamToUse) {}

    void flush() override { stream.flush(); }
    bool setPosition (juce::int64 position) override { return stream.setPosition (position); }
    juce::int64 getPosition() override { return stream.getPosition(); }
    bool write (const void* data, size_t numBytes) override { return stream.write (data, numBytes); }

private:
    juce::OutputStream& stream;
};

enum class TargetKind
{
    missing,
    regularFile,
    device,
    other
};

TargetKind getKind (const juce::File& target)
{
    struct stat info {};
    // stat follows symbolic links, so a link counts as what it points to. Any failure of the call
    // counts as missing.
    if (::stat (target.getFullPathName().toRawUTF8(), &info) != 0)
        return TargetKind::missing;
    if (S_ISREG (info.st_mode))
        return TargetKind::regularFile;
    if (S_ISCHR (info.st_mode))
        return TargetKind::device;
    return TargetKind::other;
}
} // namespace

bool RenderOutput::write (const juce::File& target, double sampleRate, int numChannels, const Render& render, juce::String& error)
{
    const auto path = target.getFullPathName();

    switch (getKind (target))
    {
        case TargetKind::other:
            error = path + (target.isDirectory() ? " is a folder" : " is not a regular file") + "; it is left as it is";
            return false;

        case TargetKind::device:
        {
            juce::FileOutputStream stream (target);
            if (! stream.openedOk())
            {
                error = "cannot open " + path + ": " + stream.getStatus().getErrorMessage();
                return false;
            }

            auto written = writeInto (stream, sampleRate, numChannels, render, error);
            // The stream buffers, so a full device may show its error only at this flush. The
            // status is read only after a good render, which keeps the render's own message.
            stream.flush();
            if (written && stream.getStatus().failed())
            {
                error = "cannot write " + path + ": " + stream.getStatus().getErrorMessage();
                written = false;
            }
            return written;
        }

        case TargetKind::missing:
            if (! target.getParentDirectory().isDirectory())
            {
                error = "cannot write " + path + ": its folder does not exist";
                return false;
            }
            break;

        case TargetKind::regularFile:
            break;
    }

    // Kept apart from error because writeFileSafely gives back only a bool; a message from the
    // render is preferred to the general one.
    juce::String renderError;
    const auto written = halvane::writeFileSafely (target, [&] (juce::OutputStream& stream)
    {
        return writeInto (stream, sampleRate, numChannels, render, renderError);
    });

    if (! written)
        error = renderError.isNotEmpty() ? renderError : "cannot write " + path + " (disk full, or no permission?)";

    return written;
}

bool RenderOutput::writeInto (juce::OutputStream& stream, double sampleRate, int numChannels, const Render& render, juce::String& error)
{
    juce::WavAudioFormat wav;
    auto lent = std::make_unique<LentStream> (stream);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (lent.get(), sampleRate, (unsigned int) numChannels, 24, {}, 0));

    // The writer deletes its stream, so ownership passes only once a writer exists; otherwise lent
    // still frees it.
    if (writer != nullptr)
        lent.release(); // the writer owns it now
    else
    {
        error = "cannot start a WAV file at " + juce::String (sampleRate) + " Hz with " + juce::String (numChannels) + " channels";
        return false;
    }

    if (! render (*writer, error))
        return false;

    // Has to happen before returning, while the caller's stream is open and its status is still to
    // be checked.
    writer.reset(); // writes the final header
    return true;
}
