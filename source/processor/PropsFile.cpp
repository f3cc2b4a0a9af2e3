#include "PropsFile.h"

#include "HV_Shared_Lib/utils/CompressedValueTree.h"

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

juce::File PropsFile::getBackupFile() const
{
    return file.withFileExtension ("halvane.bak");
}

juce::Result PropsFile::write (const juce::ValueTree& props) const
{
    const ScopedPropsLock lock (lockName);

    if (! lock.isLocked())
        return juce::Result::fail ("The props file is busy");

    juce::ValueTree merged (propsType);
    auto stored = juce::ValueTree();

    if (file.existsAsFile())
    {
        stored = readProps (file);

        if (! stored.isValid())
        {
            // Something we cannot read: keep it for the user rather than overwrite it.
            const auto backup = getBackupFile().getNonexistentSibling (false);

            if (! file.moveFileTo (backup))
                return juce::Result::fail ("Cannot move the unreadable props file aside");
        }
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
