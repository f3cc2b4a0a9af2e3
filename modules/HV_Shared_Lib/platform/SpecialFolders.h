#pragma once

#include <juce_core/juce_core.h>

namespace halvane
{
/** Where an instrument keeps its files, given by the operating system's conventions.

    The three roots of the original Windows design (per-user application data, documents,
    all-users application data) map to the XDG folders on Linux. One environment variable,
    <PRODUCT>_HOME (for example OSMIRA_HOME), puts all three under a single folder; tests
    use it so they never touch the user's real home.

    Factory data (the image archive "data.cpt5", "Patches" with "Init.xml" and the factory
    collections) is read-only and may lie in several places; each item is taken from the first
    of these that holds it (findFactoryItem):
      1. the VST3 bundle the running module is part of ("<name>.vst3/Contents/Resources"), so a
         bundle copied anywhere brings its own data;
      2. the prefix around the running program or module ("<prefix>/share/<Company>/<Product>"
         for "<prefix>/bin/<program>" or "<prefix>/lib/vst/<module>.so"), so an installation
         moved to another prefix keeps working;
      3. the user's data folder ("<data>/<Company>/<Product>"), where an install for the user
         puts it for a module that carries none (a VST2 in ~/.vst) and where the user's own
         additions go (controller maps in "CC");
      4. the folder the build was configured to install to.
    The data that came with the running code comes first: its images and patches match it, even
    when an older copy lies in a data folder. With the home override set, places 1 and 2 are not
    looked at: tests and tools stay away from whatever data lies around a build.

    All functions are pure look-ups (no folder is created) and may be called from any
    thread except the audio thread, since they read the environment and build strings.
*/
class SpecialFolders
{
public:
    /** The module file (the program, or the plug-in's shared library) locates the factory data
        that travels with it; by default the file that holds the running code. */
    SpecialFolders (juce::String companyName, juce::String productName, juce::String installedDataFolder = {},
                    juce::File moduleFile = getLoadedModuleFile());

    /** Per-user configuration ("<config>/<Company>/<Product>"): the standalone program's settings file. */
    juce::File getUserConfigFolder() const;

    /** Per-user data: props file and library files ("<config>/<Company>/<Product>/Data"). */
    juce::File getUserDataFolder() const;

    /** The user's own patches ("<documents>/<Company>/<Product>/User Patches"). */
    juce::File getUserPatchFolder() const;

    /** The user's writable data root ("<data>/<Company>/<Product>"): controller maps ("CC"), and
        the factory data when an install for the user put it there. */
    juce::File getFactoryFolder() const;

    /** "Contents/Resources" of the VST3 bundle that holds the module; none when the module is not
        inside a bundle or the home override is set. */
    juce::File getBundleResourcesFolder() const;

    /** The factory data in the prefix around the module ("<prefix>/share/<Company>/<Product>" for a
        module in "<prefix>/bin" or "<prefix>/lib/<folder>"); none while the home override is set. */
    juce::File getFactoryFolderBesideProgram() const;

    /** The read-only factory data installed with the program, or a non-existent file when none was set. */
    juce::File getInstalledFactoryFolder() const;

    /** The places factory data is looked for, in the order of the class comment. */
    juce::Array<juce::File> getFactoryFolders() const;

    /** The factory item at this path below a factory root ("data.cpt5", "Patches"), from the first
        place that has it; the user's writable copy when none has. */
    juce::File findFactoryItem (const juce::String& relativePath) const;

    /** The name of the environment variable that overrides all roots, e.g. "OSMIRA_HOME". */
    juce::String getHomeOverrideVariable() const;

    /** The file that holds the running code: the plug-in's shared library inside a host, the
        program itself otherwise, with symbolic links resolved. */
    static juce::File getLoadedModuleFile();

    /** "$XDG_DATA_HOME", or "~/.local/share" when that variable is unset or not absolute. */
    static juce::File getXdgDataHome();

    /** The file with every symbolic link in its path resolved; as given when it does not exist. */
    static juce::File withLinksResolved (const juce::File& file);

private:
    juce::File getOverrideRoot() const;
    juce::File getProductFolderIn (const juce::File& root) const;

    juce::String company, product, installedData;
    juce::File module;
};

/** Reads an environment variable; empty when unset. */
juce::String getEnvironmentVariable (const juce::String& name);

} // namespace halvane
