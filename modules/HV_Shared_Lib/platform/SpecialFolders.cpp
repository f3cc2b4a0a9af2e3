/*
 * Works out an instrument's folders from the environment, the home folder and the location of the
 * loaded module. An absolute path in the home override variable replaces the config, documents and
 * data roots together, and also switches off the two look-ups based on the module. Company and
 * product names are then appended to the chosen root. Factory items are searched through an
 * ordered list of candidate folders, rebuilt at each call, so nothing is cached and a changed
 * environment takes effect at once.
 */
#include "SpecialFolders.h"

#include "HV_Shared_Lib/utils/BoundedFileReader.h"

#include <cstdlib>
#include <dlfcn.h>
#include <limits.h>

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

    // A relative value counts as unset: XDG_CONFIG_HOME="conf" still yields "~/.config". Otherwise
    // the result would depend on the working folder.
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
        // The environment wins over the file, so user-dirs.dirs is read only when the variable is
        // unset or not absolute.
        const auto fromEnvironment = getEnvironmentVariable ("XDG_DOCUMENTS_DIR");

        if (fromEnvironment.isNotEmpty() && juce::File::isAbsolutePath (fromEnvironment))
            return juce::File (fromEnvironment);

        // A few lines of text; read only as a regular file, so a FIFO in its place never blocks the start.
        constexpr size_t maxUserDirsBytes = 64 * 1024;
        const auto userDirs = readRegularFile (xdgFolder ("XDG_CONFIG_HOME", ".config").getChildFile ("user-dirs.dirs"), maxUserDirsBytes);
        // A missing, oversized or otherwise unread file gives no lines, and the search ends at
        // "~/Documents".
        const auto lines = juce::StringArray::fromLines (userDirs.wasRead() ? userDirs.data.toString() : juce::String());

        for (const auto& line : lines)
        {
            // Leading blanks are accepted, while a line commented out with "#" does not match.
            if (! line.trimStart().startsWith ("XDG_DOCUMENTS_DIR="))
                continue;

            // With the home folder /home/u, the line XDG_DOCUMENTS_DIR="$HOME/Texts" gives
            // "$HOME/Texts" here and "/home/u/Texts" after the replacement below. The replacement
            // must come before the test for an absolute path, which "$HOME/Texts" would fail.
            auto path = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();
            path = path.replace ("$HOME", homeFolder().getFullPathName());

            // An entry that is still relative is passed over, and a later line may supply the
            // folder.
            if (juce::File::isAbsolutePath (path))
                return juce::File (path);
        }

        return homeFolder().getChildFile ("Documents");
    }

    /** Its address lies in whichever module (program or plug-in) this code was linked into; with
        internal linkage no other module's copy can stand in for it. */
    void moduleAnchor() {}

} // namespace

juce::File SpecialFolders::withLinksResolved (const juce::File& file)
{
    char resolved[PATH_MAX];

    // realpath needs the whole path to exist; on failure the caller gets its own path back, links
    // included.
    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr)
        return juce::File (juce::String::fromUTF8 (resolved));

    return file;
}

juce::File SpecialFolders::getXdgDataHome()
{
    return xdgFolder ("XDG_DATA_HOME", ".local/share");
}

juce::File SpecialFolders::getLoadedModuleFile()
{
    Dl_info info {};

    // dladdr finds the loaded file whose mapping contains the anchor's address, which inside a
    // host is the plug-in and not the host program.
    if (dladdr (reinterpret_cast<const void*> (&moduleAnchor), &info) != 0 && info.dli_fname != nullptr)
    {
        const auto name = juce::String::fromUTF8 (info.dli_fname);

        // Hosts open plug-ins by full path; a bare or relative name is how the program itself was
        // started (argv[0]), which /proc names reliably whatever the working folder is now.
        if (juce::File::isAbsolutePath (name))
            return withLinksResolved (juce::File (name));
    }

    // Linux keeps this link pointing at the running executable, and resolving it gives the real
    // path that the folder look-ups climb from.
    return withLinksResolved (juce::File ("/proc/self/exe"));
}

SpecialFolders::SpecialFolders (juce::String companyName, juce::String productName, juce::String installedDataFolder,
                                juce::File moduleFile)
    : company (std::move (companyName)), product (std::move (productName)), installedData (std::move (installedDataFolder)),
      module (std::move (moduleFile))
{
}

juce::String SpecialFolders::getHomeOverrideVariable() const
{
    // Other characters are dropped, not replaced: "My Synth-2" gives "MYSYNTH2_HOME".
    return product.toUpperCase().retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") + "_HOME";
}

// An empty File means that no override is in force, and the other look-ups test for exactly that.
// A relative value is treated the same way.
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
    // Below the override, the roots keep separate subfolders, "config", "documents" and "share",
    // so their contents do not mix.
    if (const auto root = getOverrideRoot(); root != juce::File())
        return getProductFolderIn (root.getChildFile ("config"));

    return getProductFolderIn (xdgFolder ("XDG_CONFIG_HOME", ".config"));
}

juce::File SpecialFolders::getUserDataFolder() const
{
    // Built on the config folder, so it follows the home override without a test of its own.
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

    return getProductFolderIn (getXdgDataHome());
}

juce::File SpecialFolders::getInstalledFactoryFolder() const
{
    // A relative folder is refused like an empty one; getFactoryFolders leaves out the empty File
    // returned here.
    if (installedData.isEmpty() || ! juce::File::isAbsolutePath (installedData))
        return {};

    return juce::File (installedData);
}

juce::File SpecialFolders::getBundleResourcesFolder() const
{
    // The home override keeps tests and tools away from whatever data lies around a build.
    if (module == juce::File() || getOverrideRoot() != juce::File())
        return {};

    // "<name>.vst3/Contents/<architecture>-linux/<name>.so"
    const auto contents = module.getParentDirectory().getParentDirectory();
    // For "/a/X.vst3/Contents/x86_64-linux/X.so", contents is "/a/X.vst3/Contents" and bundle is
    // "/a/X.vst3". Both names are checked, so a module in an ordinary folder is not mistaken for a
    // bundle.
    const auto bundle = contents.getParentDirectory();

    if (contents.getFileName() != "Contents" || ! bundle.hasFileExtension ("vst3"))
        return {};

    return contents.getChildFile ("Resources");
}

juce::File SpecialFolders::getFactoryFolderBesideProgram() const
{
    if (module == juce::File() || getOverrideRoot() != juce::File())
        return {};

    // "<prefix>/bin/<program>", or a plug-in module in "<prefix>/lib/vst/<module>.so"
    const auto folder = module.getParentDirectory();
    // "/opt/bin/prog" climbs two levels to "/opt". "/opt/lib/vst/m.so" has "lib" above its folder,
    // so it climbs three levels to reach the same prefix.
    const auto prefix = folder.getParentDirectory().getFileName() == "lib" ? folder.getParentDirectory().getParentDirectory()
                                                                           : folder.getParentDirectory();
    return getProductFolderIn (prefix.getChildFile ("share"));
}

juce::Array<juce::File> SpecialFolders::getFactoryFolders() const
{
    juce::Array<juce::File> folders;

    // The order of this list is the search priority. Places that do not apply are left out, and a
    // folder reached in two ways, such as a prefix that is also the configured install folder,
    // keeps its earlier position.
    for (const auto& folder : { getBundleResourcesFolder(), getFactoryFolderBesideProgram(), getFactoryFolder(), getInstalledFactoryFolder() })
        if (folder != juce::File())
            folders.addIfNotAlreadyThere (folder);

    return folders;
}

juce::File SpecialFolders::findFactoryItem (const juce::String& relativePath) const
{
    // Each item is looked up separately, so two items may come from different folders. Files and
    // folders both count as found.
    for (const auto& folder : getFactoryFolders())
        if (const auto item = folder.getChildFile (relativePath); item.exists())
            return item;

    // This path was just found missing, or changed since, so callers must be ready for an item
    // that does not exist.
    return getFactoryFolder().getChildFile (relativePath);
}

} // namespace halvane
