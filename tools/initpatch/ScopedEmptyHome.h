#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

/** An empty home folder for a processor built by a tool, named by an environment variable for as
    long as the object lives, so no patch or setting of the build machine's user leaks in. */
class ScopedEmptyHome
{
public:
    ScopedEmptyHome (const juce::String& variable, const juce::String& prefix)
        : name (variable),
          folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (prefix, {}, false))
    {
        folder.createDirectory();
        setenv (name.toRawUTF8(), folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedEmptyHome()
    {
        unsetenv (name.toRawUTF8());
        folder.deleteRecursively();
    }

    ScopedEmptyHome (const ScopedEmptyHome&) = delete;
    ScopedEmptyHome& operator= (const ScopedEmptyHome&) = delete;

private:
    juce::String name;
    juce::File folder;
};
