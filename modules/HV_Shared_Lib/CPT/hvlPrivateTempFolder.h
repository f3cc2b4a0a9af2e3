#pragma once

#include <juce_core/juce_core.h>

namespace halvane::hvl
{
/** A folder under the system's temporary folder that only this user can enter (mode 0700),
    with an unpredictable name, created fresh so no file in it was planted by anyone else.

    The folder and everything in it is deleted by the destructor. Creation failures leave
    `getFolder()` as juce::File(). Any thread except the audio thread.
*/
class PrivateTempFolder
{
public:
    explicit PrivateTempFolder (const juce::String& namePrefix);
    ~PrivateTempFolder();

    /** The folder, or juce::File() when it could not be created. */
    const juce::File& getFolder() const noexcept { return folder; }

    /** A new private subfolder with a unique name starting with the prefix; juce::File() on failure. */
    juce::File createSubfolder (const juce::String& namePrefix) const;

    /** The process's own folder, named after the program or plug-in module holding this code;
        created on first use and deleted when the module is unloaded. Thread-safe. */
    static PrivateTempFolder& getForProcess();

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (PrivateTempFolder)
};

} // namespace halvane::hvl
