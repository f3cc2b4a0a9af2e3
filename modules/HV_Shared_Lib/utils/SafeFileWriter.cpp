#include "HV_Shared_Lib/utils/SafeFileWriter.h"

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

bool writeFileSafely (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    if (! target.getParentDirectory().createDirectory().wasOk())
        return false;

    const auto temporary = makeTemporarySibling (target);
    bool written = false;

    {
        juce::FileOutputStream out (temporary);

        if (out.openedOk())
        {
            written = write (out);
            out.flush(); // also syncs the file to disk before the rename
            written = written && out.getStatus().wasOk();
        }
    }

    if (written && temporary.replaceFileIn (target))
        return true;

    temporary.deleteFile();
    return false;
}

} // namespace halvane
