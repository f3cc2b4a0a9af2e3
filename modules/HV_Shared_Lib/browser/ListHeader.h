#pragma once

#include "HV_Shared_Lib/browser/SearchBar.h"

namespace halvane::ptb
{
/** The title strip above a browser column, optionally with a search bar in its middle. Without the
    search bar the title is centred; with it, the title sits left behind three spaces. The title keeps
    clear of the search bar and of the buttons its owner stands on the strip, and gets smaller where
    it would not fit between them. Message thread. */
class ListHeader : public GUI_Base, public juce::Component
{
public:
    explicit ListHeader (const juce::String& title);

    SearchBar& getSearchBar() { return searchBar; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Where the title may be drawn, clear of everything that stands on the strip. */
    juce::Rectangle<int> getTitleArea() const;

    /** Gives the search bar room; set by the owner. */
    bool showSearchBar = false;
    SearchBar searchBar;
    juce::String title;
};
} // namespace halvane::ptb
