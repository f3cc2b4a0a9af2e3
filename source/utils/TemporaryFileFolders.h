#pragma once

#include "HV_Shared_Lib/utils/LeftoverTemporaryFiles.h"

namespace osmira
{
/** The instrument's own folders where interrupted saves can leave temporary files, each with what
    its writers write there: the data folder (props file, libraries), the configuration folder (the
    standalone program's settings file), the controller-map folder, and the patch folders of the
    directory list (factory, user and the user's added ones, with their visible sub-folders).
    Any thread but audio. */
std::vector<halvane::LeftoverTemporaryFiles::Folder> getTemporaryFileFolders (const juce::Array<juce::File>& patchDirectories);
} // namespace osmira
