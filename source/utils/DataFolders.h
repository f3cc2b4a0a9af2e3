#pragma once

#include "HV_Shared_Lib/platform/SpecialFolders.h"

namespace osmira
{
/** The instrument's data roots: user data, user patches and factory data. Any thread but audio. */
const halvane::SpecialFolders& getDataFolders();
} // namespace osmira
