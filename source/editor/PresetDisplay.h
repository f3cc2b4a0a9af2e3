#pragma once

#include "HV_Shared_Lib/gui/Parameter_Display.h"

namespace osmira::components
{
/** The header's patch-name display: the current patch, or for a while the last changed parameter. */
class PresetDisplay : public halvane::gui::Parameter_Display
{
public:
    using Parameter_Display::Parameter_Display;
};
} // namespace osmira::components
