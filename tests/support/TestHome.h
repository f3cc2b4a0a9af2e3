#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

namespace osmira::testing
{
/** Points OSMIRA_HOME at a fresh empty folder for the lifetime of the object, then restores it. */
class ScopedTestHome
{
public:
    ScopedTestHome()
        : previous (std::getenv ("OSMIRA_HOME") != nullptr ? juce::String (std::getenv ("OSMIRA_HOME")) : juce::String()),
          folder (makeFolder (previous))
    {
        folder.createDirectory();
        setenv ("OSMIRA_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTestHome()
    {
        if (previous.isEmpty())
            unsetenv ("OSMIRA_HOME");
        else
            setenv ("OSMIRA_HOME", previous.toRawUTF8(), 1);

        folder.deleteRecursively();
    }

    const juce::File& getFolder() const { return folder; }

private:
    /** Inside the process's own test root when there is one, so parallel test processes never pick the same name. */
    static juce::File makeFolder (const juce::String& currentHome)
    {
        const auto base = currentHome.isNotEmpty() && juce::File::isAbsolutePath (currentHome)
                              ? juce::File (currentHome)
                              : juce::File::getSpecialLocation (juce::File::tempDirectory);
        return base.getNonexistentChildFile ("osmira-home-" + juce::String ((int) getpid()), {}, false);
    }

    juce::String previous;
    juce::File folder;
};
} // namespace osmira::testing
