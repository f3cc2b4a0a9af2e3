#include "HV_Shared_Lib/utils/SafeFileWriter.h"

#include "HV_Shared_Lib/utils/HeldFile.h"

#include <cerrno>
#include <cstring>

namespace halvane
{
namespace
{
    const juce::String temporarySuffix { ".tmp" };

    juce::File makeTemporarySibling (const juce::File& target)
    {
        // A leading dot hides the file from scans; the random part keeps concurrent writers apart.
        const auto stem = "." + target.getFileName() + "." + juce::String::toHexString (juce::Random().nextInt64());
        return target.getSiblingFile (stem + temporarySuffix);
    }

    bool isLowerCaseHex (const juce::String& text)
    {
        return text.isNotEmpty() && text.length() <= 16 && text.containsOnly ("0123456789abcdef");
    }
} // namespace

bool isSafeWriteTemporaryName (const juce::String& fileName, const juce::String& targetExtension)
{
    if (! fileName.startsWithChar ('.') || ! fileName.endsWith (temporarySuffix))
        return false;

    // ".<target>.<hex>.tmp": the target keeps its own dots, the random part is the last dotted piece.
    const auto inner = fileName.substring (1, fileName.length() - temporarySuffix.length());
    const auto lastDot = inner.lastIndexOfChar ('.');

    if (lastDot <= 0 || ! isLowerCaseHex (inner.substring (lastDot + 1)))
        return false;

    const auto target = inner.substring (0, lastDot);
    return targetExtension.isEmpty() || (target.endsWithIgnoreCase (targetExtension) && target.length() > targetExtension.length());
}

bool writeFileSafely (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write, juce::String* failureReason)
{
    const auto fail = [failureReason] (const juce::String& reason)
    {
        if (failureReason != nullptr)
            *failureReason = reason;
        return false;
    };

    if (target == juce::File())
        return fail ("no file name");

    if (target.isDirectory())
        return fail ("a folder is in its place");

    if (const auto folder = target.getParentDirectory().createDirectory(); folder.failed())
        return fail (folder.getErrorMessage());

    const auto temporary = makeTemporarySibling (target);
    juce::String problem;

    // Held until it has replaced the target: a start's sweep removes only temporary files nobody holds.
    auto held = HeldFile::create (temporary, 0644, &problem);

    if (held.isHeld())
    {
        juce::FileOutputStream out (temporary);

        if (out.openedOk())
        {
            if (! write (out))
                problem = "the content could not be made";

            out.flush(); // also syncs the file to disk before the rename

            if (out.getStatus().failed())
                problem = out.getStatus().getErrorMessage();
        }
        else
            problem = out.getStatus().getErrorMessage();
    }

    if (problem.isEmpty())
    {
        if (temporary.replaceFileIn (target))
            return true;

        problem = std::strerror (errno);
    }

    if (held.isHeld())
        held.removeFile();

    return fail (problem.isNotEmpty() ? problem : juce::String ("the file could not be written"));
}

} // namespace halvane
