#pragma once

#include "HV_Shared_Lib/browser/ListHeader.h"
#include "browser/SearchBar.h"

namespace osmira::components
{
/** The title strip of the Layer column with the layer search field in place of the header's own. */
class LayerLibraryListHeader : public halvane::ptb::ListHeader
{
public:
    explicit LayerLibraryListHeader (const juce::String& title);

    void resized() override;

    SearchBar layerSearchBar;
};
} // namespace osmira::components
