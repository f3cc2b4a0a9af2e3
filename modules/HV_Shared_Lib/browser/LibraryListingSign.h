#pragma once

#include "HV_Shared_Lib/browser/InfoLabel.h"

#include <functional>
#include <optional>

namespace halvane::ptb
{
/** A small sign in the browser's look ("Listing patches... 1,234") that shows while the patch
    folders are still being listed in the background, so an empty or short list is never taken for
    the whole library. It asks `getFilesListed` a few times a second: a count while a listing runs,
    nothing otherwise. A listing that ends within a moment never shows it. Message thread. */
class LibraryListingSign : public InfoLabel, private juce::Timer
{
public:
    static constexpr int pollsPerSecond = 4;

    explicit LibraryListingSign (std::function<std::optional<int>()> getFilesListed);

    /** The sign's text for a count ("Listing patches... 1,234"). */
    static juce::String describe (int filesListed);

    /** Reads the count now and shows or hides the sign (the timer calls it). */
    void update();

    void updateLookAndFeel() override;

private:
    void timerCallback() override { update(); }

    std::function<std::optional<int>()> getFilesListed;
    int pollsWhileListing = 0;
};
} // namespace halvane::ptb
