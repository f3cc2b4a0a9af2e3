#pragma once

#include <juce_core/juce_core.h>

namespace osmira::testing
{
/** Keeps a folder from being written to while alive, for root too (the immutable flag); `isActive`
    tells whether that could be arranged here. */
class ScopedReadOnlyFolder
{
public:
    explicit ScopedReadOnlyFolder (juce::File folderToLock) : folder (std::move (folderToLock))
    {
        if (runChattr ("+i"))
            viaChattr = true;
        else
            folder.setReadOnly (true);

        const auto probe = folder.getChildFile (".probe");
        active = ! probe.create().wasOk();
        probe.deleteFile();
    }

    ~ScopedReadOnlyFolder()
    {
        if (viaChattr)
            runChattr ("-i");
        else
            folder.setReadOnly (false);
    }

    bool isActive() const { return active; }

private:
    bool runChattr (const juce::String& flag)
    {
        juce::ChildProcess process;
        return process.start (juce::StringArray{"chattr", flag, folder.getFullPathName()}) && process.waitForProcessToFinish (5000)
            && process.getExitCode() == 0;
    }

    juce::File folder;
    bool viaChattr = false;
    bool active = false;
};
} // namespace osmira::testing
