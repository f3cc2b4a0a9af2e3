#include "PropsFile.h"

#include "HV_Shared_Lib/utils/BoundedFileReader.h"
#include "HV_Shared_Lib/utils/CompressedValueTree.h"
#include "HV_Shared_Lib/utils/UnusableFile.h"

namespace osmira
{
namespace
{
// How long a writer waits for another instance or process before it gives up.
constexpr int lockTimeoutMs = 2000;

/** Serialises access to the file: the inter-process lock keeps other processes out, and since
    POSIX file locks do not exclude threads of one process, a process-wide lock keeps other
    instances in this process out. */
class ScopedPropsLock
{
public:
    explicit ScopedPropsLock (const juce::String& name)
        : processLock (getProcessWideLock()), interProcessLock (name)
    {
        acquired = interProcessLock.enter (lockTimeoutMs);
    }

    ~ScopedPropsLock()
    {
        if (acquired)
            interProcessLock.exit();
    }

    bool isLocked() const noexcept { return acquired; }

private:
    static juce::CriticalSection& getProcessWideLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    juce::ScopedLock processLock;
    juce::InterProcessLock interProcessLock;
    bool acquired = false;
};

juce::ValueTree readProps (const juce::File& file)
{
    // Only a regular file is opened: a FIFO in its place would block the reader.
    if (! halvane::isRegularFile (file))
        return {};

    auto tree = halvane::loadCompressedValueTree (file);
    return tree.hasType (PropsFile::propsType) ? tree : juce::ValueTree();
}
} // namespace

PropsFile::PropsFile (juce::File propsFile)
    : file (std::move (propsFile)),
      lockName ("Halvane-Osmira-props-" + juce::String::toHexString (file.getFullPathName().hashCode64()))
{
}

juce::ValueTree PropsFile::read() const
{
    const ScopedPropsLock lock (lockName);
    return readProps (file);
}

PropsFile::ReadResult PropsFile::readOrSetAside() const
{
    const ScopedPropsLock lock (lockName);
    ReadResult result { readProps (file), {}, {} };

    if (result.props.isValid() || ! (file.exists() || file.isSymbolicLink()))
        return result;

    result.problem = halvane::UnusableFile::describe (file);

    // Under the lock, so of several instances starting together only one moves it.
    if (lock.isLocked() && ! file.isDirectory())
        result.keptAs = halvane::UnusableFile::keepAside (file);

    return result;
}

juce::File PropsFile::getBackupFile() const
{
    return halvane::UnusableFile::getBackupFile (file);
}

juce::Result PropsFile::write (const juce::ValueTree& props) const
{
    const ScopedPropsLock lock (lockName);

    if (! lock.isLocked())
        return juce::Result::fail ("another program holds it locked");

    if (halvane::UnusableFile::isMarkedReadOnly (file))
        return juce::Result::fail ("it is marked read-only");

    juce::ValueTree merged (propsType);
    auto stored = juce::ValueTree();

    if (file.existsAsFile())
    {
        stored = readProps (file);

        // Something we cannot read: keep it for the user rather than overwrite it.
        if (! stored.isValid() && halvane::UnusableFile::keepAside (file) == juce::File())
            return juce::Result::fail ("the unreadable file in its place cannot be moved aside");
    }

    for (const auto& type : { userSettingsType, browserPropertiesType, controllerMapType })
    {
        auto child = props.getChildWithName (type);

        if (! child.isValid())
            child = stored.getChildWithName (type);

        if (child.isValid())
            merged.appendChild (child.createCopy(), nullptr);
    }

    return halvane::saveCompressedValueTree (merged, file);
}
} // namespace osmira
