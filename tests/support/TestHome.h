#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace osmira::testing
{
/** Points OSMIRA_HOME at a fresh empty folder for the lifetime of the object, then restores it. */
class ScopedTestHome
{
public:
    ScopedTestHome()
        : previous (std::getenv ("OSMIRA_HOME") != nullptr ? juce::String (std::getenv ("OSMIRA_HOME")) : juce::String()),
          folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("osmira-home", {}, false))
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
    juce::String previous;
    juce::File folder;
};
} // namespace osmira::testing
