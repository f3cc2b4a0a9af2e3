#include "SpecialFolders.h"

#include "HV_Shared_Lib/utils/BoundedFileReader.h"

#include <cstdlib>

namespace halvane
{
juce::String getEnvironmentVariable (const juce::String& name)
{
    if (const char* value = std::getenv (name.toRawUTF8()))
        return juce::String::fromUTF8 (value);

    return {};
}

namespace
{
    juce::File homeFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }

    juce::File xdgFolder (const char* variable, const char* fallbackBelowHome)
    {
        const auto value = getEnvironmentVariable (variable);

        if (value.isNotEmpty() && juce::File::isAbsolutePath (value))
            return juce::File (value);

        return homeFolder().getChildFile (fallbackBelowHome);
    }

    /** XDG_DOCUMENTS_DIR usually lives in user-dirs.dirs, not in the environment. */
    juce::File documentsFolder()
    {
        const auto fromEnvironment = getEnvironmentVariable ("XDG_DOCUMENTS_DIR");

        if (fromEnvironment.isNotEmpty() && juce::File::isAbsolutePath (fromEnvironment))
            return juce::File (fromEnvironment);

        // A few lines of text; read only as a regular file, so a FIFO in its place never blocks the start.
        constexpr size_t maxUserDirsBytes = 64 * 1024;
        const auto userDirs = readRegularFile (xdgFolder ("XDG_CONFIG_HOME", ".config").getChildFile ("user-dirs.dirs"), maxUserDirsBytes);
        const auto lines = juce::StringArray::fromLines (userDirs.wasRead() ? userDirs.data.toString() : juce::String());

        for (const auto& line : lines)
        {
            if (! line.trimStart().startsWith ("XDG_DOCUMENTS_DIR="))
                continue;

            auto path = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();
            path = path.replace ("$HOME", homeFolder().getFullPathName());

            if (juce::File::isAbsolutePath (path))
                return juce::File (path);
        }

        return homeFolder().getChildFile ("Documents");
    }
} // namespace

SpecialFolders::SpecialFolders (juce::String companyName, juce::String productName, juce::String installedDataFolder,
                                juce::File programFile)
    : company (std::move (companyName)), product (std::move (productName)), installedData (std::move (installedDataFolder)),
      program (std::move (programFile))
{
}

juce::String SpecialFolders::getHomeOverrideVariable() const
{
    return product.toUpperCase().retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") + "_HOME";
}

juce::File SpecialFolders::getOverrideRoot() const
{
    const auto value = getEnvironmentVariable (getHomeOverrideVariable());

    if (value.isNotEmpty() && juce::File::isAbsolutePath (value))
        return juce::File (value);

    return {};
}

juce::File SpecialFolders::getProductFolderIn (const juce::File& root) const
{
    return root.getChildFile (company).getChildFile (product);
}

juce::File SpecialFolders::getUserConfigFolder() const
{
    if (const auto root = getOverrideRoot(); root != juce::File())
        return getProductFolderIn (root.getChildFile ("config"));

    return getProductFolderIn (xdgFolder ("XDG_CONFIG_HOME", ".config"));
}

juce::File SpecialFolders::getUserDataFolder() const
{
    return getUserConfigFolder().getChildFile ("Data");
}

juce::File SpecialFolders::getUserPatchFolder() const
{
    if (const auto root = getOverrideRoot(); root != juce::File())
        return getProductFolderIn (root.getChildFile ("documents")).getChildFile ("User Patches");

    return getProductFolderIn (documentsFolder()).getChildFile ("User Patches");
}

juce::File SpecialFolders::getFactoryFolder() const
{
    if (const auto root = getOverrideRoot(); root != juce::File())
        return getProductFolderIn (root.getChildFile ("share"));

    return getProductFolderIn (xdgFolder ("XDG_DATA_HOME", ".local/share"));
}

juce::File SpecialFolders::getInstalledFactoryFolder() const
{
    if (installedData.isEmpty() || ! juce::File::isAbsolutePath (installedData))
        return {};

    return juce::File (installedData);
}

juce::File SpecialFolders::getFactoryFolderBesideProgram() const
{
    // The home override keeps tests and tools away from whatever data lies around a build.
    if (program == juce::File() || getOverrideRoot() != juce::File())
        return {};

    return getProductFolderIn (program.getParentDirectory().getSiblingFile ("share"));
}

juce::File SpecialFolders::findFactoryFolder() const
{
    const auto writable = getFactoryFolder();

    if (writable.isDirectory())
        return writable;

    if (const auto beside = getFactoryFolderBesideProgram(); beside != juce::File() && beside.isDirectory())
        return beside;

    if (const auto installed = getInstalledFactoryFolder(); installed != juce::File() && installed.isDirectory())
        return installed;

    return writable;
}

} // namespace halvane
