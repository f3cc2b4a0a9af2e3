#pragma once

#include <juce_core/juce_core.h>

namespace halvane
{
/** Where an instrument keeps its files, given by the operating system's conventions.

    The three roots of the original Windows design (per-user application data, documents,
    all-users application data) map to the XDG folders on Linux. One environment variable,
    <PRODUCT>_HOME (for example OSMIRA_HOME), puts all three under a single folder; tests
    use it so they never touch the user's real home.

    All functions are pure look-ups (no folder is created) and may be called from any
    thread except the audio thread, since they read the environment and build strings.
*/
class SpecialFolders
{
public:
    /** The program file locates a relocated installation: its factory data is looked for in
        "<program folder>/../share/<Company>/<Product>", as the install step lays it out. */
    SpecialFolders (juce::String companyName, juce::String productName, juce::String installedDataFolder = {},
                    juce::File programFile = juce::File::getSpecialLocation (juce::File::currentExecutableFile));

    /** Per-user configuration ("<config>/<Company>/<Product>"): the standalone program's settings file. */
    juce::File getUserConfigFolder() const;

    /** Per-user data: props file and library files ("<config>/<Company>/<Product>/Data"). */
    juce::File getUserDataFolder() const;

    /** The user's own patches ("<documents>/<Company>/<Product>/User Patches"). */
    juce::File getUserPatchFolder() const;

    /** Writable factory data root ("<data>/<Company>/<Product>"): "Patches", "Init.xml", "CC", "data.cpt5". */
    juce::File getFactoryFolder() const;

    /** The read-only factory data installed with the program, or a non-existent file when none was set. */
    juce::File getInstalledFactoryFolder() const;

    /** The factory data that sits beside the program ("<program folder>/../share/<Company>/<Product>");
        none while the home override is set. */
    juce::File getFactoryFolderBesideProgram() const;

    /** The first that exists of: the writable factory folder, the copy beside the program, the
        installed copy; else the writable factory folder. */
    juce::File findFactoryFolder() const;

    /** The name of the environment variable that overrides all roots, e.g. "OSMIRA_HOME". */
    juce::String getHomeOverrideVariable() const;

private:
    juce::File getOverrideRoot() const;
    juce::File getProductFolderIn (const juce::File& root) const;

    juce::String company, product, installedData;
    juce::File program;
};

/** Reads an environment variable; empty when unset. */
juce::String getEnvironmentVariable (const juce::String& name);

} // namespace halvane
