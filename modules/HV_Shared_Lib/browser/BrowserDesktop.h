#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace halvane::ptb
{
/** The browser's calls into the desktop: showing a file in the system's file browser and the
    asynchronous native file and folder choosers. Tests replace both through the two hooks.
    Message thread. */
class BrowserDesktop
{
public:
    using ChooserResult = std::function<void (juce::Array<juce::File>)>;

    /** Shows the file in the system file browser (or hands it to `revealHook`). */
    static void reveal (const juce::File& file);

    /** Opens a chooser kept alive in `holder`; `done` receives the chosen files (none when
        cancelled). With `injectedChoice` set, `done` receives it asynchronously instead. */
    static void choose (std::unique_ptr<juce::FileChooser>& holder, const juce::String& title, const juce::File& start,
                        const juce::String& patterns, int flags, ChooserResult done);

    static inline std::function<void (const juce::File&)> revealHook;
    static inline std::optional<juce::Array<juce::File>> injectedChoice;
};
} // namespace halvane::ptb
