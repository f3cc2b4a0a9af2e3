#include "BrowserDesktop.h"

namespace halvane::ptb
{
void BrowserDesktop::reveal (const juce::File& file)
{
    if (revealHook)
        revealHook (file);
    else
        file.revealToUser();
}

void BrowserDesktop::choose (std::unique_ptr<juce::FileChooser>& holder, const juce::String& title, const juce::File& start,
                             const juce::String& patterns, int flags, ChooserResult done)
{
    if (injectedChoice.has_value())
    {
        juce::MessageManager::callAsync ([files = *injectedChoice, done = std::move (done)] { done (files); });
        return;
    }

    holder = std::make_unique<juce::FileChooser> (title, start, patterns);
    holder->launchAsync (flags, [done = std::move (done)] (const juce::FileChooser& chooser) { done (chooser.getResults()); });
}
} // namespace halvane::ptb
