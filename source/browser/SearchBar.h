#pragma once

#include "HV_Shared_Lib/browser/SearchBar.h"

namespace osmira::components
{
/** The layer search field: the browser's search field with its clear button against the right edge
    and no search-options button (a layer is always found by its patch name). */
class SearchBar : public halvane::ptb::SearchBar
{
public:
    void resized() override;
};
} // namespace osmira::components
