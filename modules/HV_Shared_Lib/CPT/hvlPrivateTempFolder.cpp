/*
 * Creates uniquely named folders with mkdtemp and ties the top one's lifetime to an object.
 * Subfolders are made inside it, so its destructor removes them too; a failed creation gives an
 * empty juce::File.
 */
#include "hvlPrivateTempFolder.h"

#include <filesystem>
#include <stdlib.h>
#include <vector>

namespace halvane::hvl
{
namespace
{
    juce::String safeNamePart (const juce::String& text)
    {
        // Without slashes and dots the prefix stays a single path segment: "My Plug.in" becomes
        // "MyPlugin".
        auto safe = text.retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-");
        return safe.isEmpty() ? juce::String ("halvane") : safe;
    }

    /** mkdtemp creates the folder atomically with mode 0700 and a random suffix. */
    juce::File makeUniqueFolder (const juce::File& parent, const juce::String& namePrefix)
    {
        if (parent == juce::File() || ! parent.isDirectory())
            return {};

        const auto pattern = parent.getChildFile (safeNamePart (namePrefix) + "-XXXXXX").getFullPathName().toStdString();
        std::vector<char> buffer (pattern.begin(), pattern.end());
        // mkdtemp overwrites the six X's in place, so it needs a writable, zero-terminated copy.
        buffer.push_back (0);

        if (mkdtemp (buffer.data()) == nullptr)
            return {};

        return juce::File (juce::String::fromUTF8 (buffer.data()));
    }
} // namespace

PrivateTempFolder::PrivateTempFolder (const juce::String& namePrefix)
    : folder (makeUniqueFolder (juce::File::getSpecialLocation (juce::File::tempDirectory), namePrefix))
{
}

PrivateTempFolder::~PrivateTempFolder()
{
    // std::filesystem removes symbolic links themselves and never follows them out of the folder.
    if (folder != juce::File())
    {
        // Passing an error_code makes a failed removal return instead of throwing out of the
        // destructor.
        std::error_code error;
        std::filesystem::remove_all (folder.getFullPathName().toStdString(), error);
    }
}

juce::File PrivateTempFolder::createSubfolder (const juce::String& namePrefix) const
{
    // If this folder was never created, the parent check fails and the result is empty too.
    return makeUniqueFolder (folder, namePrefix);
}

PrivateTempFolder& PrivateTempFolder::getForProcess()
{
    static PrivateTempFolder processFolder (
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileNameWithoutExtension());
    return processFolder;
}

} // namespace halvane::hvl
