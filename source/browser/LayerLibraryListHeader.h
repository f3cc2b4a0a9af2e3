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
    /** The title in the room left of the search field, smaller when that room is narrow. */
    void paint (juce::Graphics& g) override;
    /** Where the title is drawn. */
    juce::Rectangle<int> getTitleArea() const;

    SearchBar layerSearchBar;
};
} // namespace osmira::components
