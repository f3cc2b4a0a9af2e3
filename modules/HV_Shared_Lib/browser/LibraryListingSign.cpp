/*
 * Polls a listing count from a timer started in the constructor and shows it as a label. With four
 * polls a second, the second counting poll comes at least about a quarter of a second into a
 * listing; one poll without a count hides the sign and starts the wait again.
 */
#include "HV_Shared_Lib/browser/LibraryListingSign.h"

#include "HV_Shared_Lib/browser/LookAndFeel.h"

namespace halvane::ptb
{
LibraryListingSign::LibraryListingSign (std::function<std::optional<int>()> source) : getFilesListed (std::move (source))
{
    setName ("ListingSign");
    setInterceptsMouseClicks (false, false);
    setJustificationType (juce::Justification::centredLeft);
    setVisible (false);
    startTimerHz (pollsPerSecond);
}

juce::String LibraryListingSign::describe (int filesListed)
{
    auto digits = juce::String (juce::jmax (0, filesListed));

    // Commas go in from the right, so earlier positions stay valid: 1234567 becomes 1234,567 and
    // then 1,234,567.
    for (auto at = digits.length() - 3; at > 0; at -= 3)
        digits = digits.substring (0, at) + "," + digits.substring (at);

    return "Listing patches... " + digits;
}

void LibraryListingSign::update()
{
    // A missing source counts as no listing.
    const auto count = getFilesListed != nullptr ? getFilesListed() : std::nullopt;

    // Shown from the second poll of one listing on: the short update of every opening stays unseen.
    pollsWhileListing = count.has_value() ? pollsWhileListing + 1 : 0;
    const bool show = pollsWhileListing >= 2;

    if (show)
        setText (describe (*count), juce::dontSendNotification);

    setVisible (show);
}

void LibraryListingSign::updateLookAndFeel()
{
    auto* browserLookAndFeel = getBrowserLookAndFeel();

    if (browserLookAndFeel == nullptr)
        return;

    setFont (browserLookAndFeel->getTextFont());
    setColour (juce::Label::textColourId, browserLookAndFeel->getTextColour());
    repaint();
}
} // namespace halvane::ptb
