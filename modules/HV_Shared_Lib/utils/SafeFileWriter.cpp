#include "HV_Shared_Lib/utils/SafeFileWriter.h"

namespace halvane
{
namespace
{
    juce::File makeTemporarySibling (const juce::File& target)
    {
        // A leading dot hides the file from scans; the random part keeps concurrent writers apart.
        const auto stem = "." + target.getFileName() + "." + juce::String::toHexString (juce::Random().nextInt64());
        return target.getSiblingFile (stem + ".tmp");
    }
} // namespace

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
