#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace halvane::hvl
{
class Input;

/** A read-only file system of named entries ("keyboard/config.xml"), with directories.

    Looking up an absent name is no failure: the queries give false, `openFile` gives null
    and `listDirectory` appends nothing.
*/
class FileSystemProvider
{
public:
    virtual ~FileSystemProvider() = default;

    /** True when a directory entry has exactly this name. */
    virtual bool isDirectory (const juce::String& name) = 0;

    /** True when any entry, file or directory, has exactly this name. */
    virtual bool exists (const juce::String& name) = 0;

    /** Appends the names of the directory's children, in index order. */
    virtual void listDirectory (const juce::String& name, std::vector<juce::String>& names) = 0;

    /** A new stream over the entry, owned by the caller; null when no entry has the name. */
    virtual Input* openFile (const juce::String& name) = 0;
};

} // namespace halvane::hvl
