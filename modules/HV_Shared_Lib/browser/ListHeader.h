#pragma once

#include "HV_Shared_Lib/browser/SearchBar.h"

namespace halvane::ptb
{
/** The title strip above a browser column, optionally with a search bar in its middle. Without the
    search bar the title is centred; with it, the title sits left behind three spaces. Message thread. */
class ListHeader : public GUI_Base, public juce::Component
{
public:
    explicit ListHeader (const juce::String& title);

    SearchBar& getSearchBar() { return searchBar; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Gives the search bar room; set by the owner. */
    bool showSearchBar = false;
    SearchBar searchBar;
    juce::String title;
};
} // namespace halvane::ptb
