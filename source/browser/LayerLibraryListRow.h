#pragma once

#include "HV_Shared_Lib/browser/PatchLibrary_Patch_ListRowComponent.h"

namespace osmira::components
{
/** A row of the Layer column: the heart and the alpha mark of a patch row, without the menu button.
    The heart writes "1" or "0" into the row's item, where the layer library page hears it. */
class LayerLibraryListRow : public halvane::ptb::PatchLibrary_Patch_ListRowComponent
{
public:
    LayerLibraryListRow (halvane::ptb::PatchLibrary_PatchList& owner, int row);

    void layoutButtons() override;
};
} // namespace osmira::components
