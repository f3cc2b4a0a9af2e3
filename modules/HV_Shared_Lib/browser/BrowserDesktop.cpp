#include "BrowserDesktop.h"

namespace halvane::ptb
{
void BrowserDesktop::reveal (LinkOpener& opener, const juce::File& file, std::function<void()> onNotShown)
{
    if (revealHook)
    {
        if (! revealHook (file) && onNotShown != nullptr)
            onNotShown();

        return;
    }

    // The folder, as the framework's revealToUser() hands it over, but through the desktop's opener,
    // which tells whether any program took it.
    const auto folder = file.isDirectory() ? file : file.getParentDirectory();
    opener.open (folder.getFullPathName(), std::move (onNotShown));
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
