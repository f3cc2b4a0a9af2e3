/*
 * Lists the folders to search for leftover temporary files, with the extensions and file names
 * that belong to each. Three fixed folders come first, then one entry per patch directory in the
 * caller's order.
 */
#include "utils/TemporaryFileFolders.h"

#include "HV_Shared_Lib/midi/MidiMapFile.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "utils/DataFolders.h"

namespace osmira
{
std::vector<halvane::LeftoverTemporaryFiles::Folder> getTemporaryFileFolders (const juce::Array<juce::File>& patchDirectories)
{
    const auto& folders = getDataFolders();

    std::vector<halvane::LeftoverTemporaryFiles::Folder> result {
        { folders.getUserDataFolder(), false, { ".halvane" }, { "props.halvane", "PTB_md_lib.halvane", "PTB_lmd_lib.halvane" } },
        { folders.getUserConfigFolder(), false, {}, { "Osmira.settings" } },
        { halvane::getMidiMapFolder (folders), false, { ".hvcc" }, {} },
    };

    // Only these entries set the flag to true. An empty list leaves just the three fixed folders.
    for (const auto& directory : patchDirectories)
        result.push_back ({ directory, true, { halvane::ptb::PatchFile::extension }, {} });

    return result;
}
} // namespace osmira
