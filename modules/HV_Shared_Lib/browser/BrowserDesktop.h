#pragma once

#include "HV_Shared_Lib/platform/LinkOpener.h"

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

    /** Shows the file in the system's file manager: `opener` hands its folder (a folder itself)
        to the desktop. `onNotShown` runs on the message thread when no program took it. With
        `revealHook` set, the hook stands in for the desktop. */
    static void reveal (LinkOpener& opener, const juce::File& file, std::function<void()> onNotShown);

    /** Opens a chooser kept alive in `holder`; `done` receives the chosen files (none when
        cancelled). With `injectedChoice` set, `done` receives it asynchronously instead. */
    static void choose (std::unique_ptr<juce::FileChooser>& holder, const juce::String& title, const juce::File& start,
                        const juce::String& patterns, int flags, ChooserResult done);

    /** Tests: receives the file to show and answers whether a program showed it. */
    static inline std::function<bool (const juce::File&)> revealHook;
    static inline std::optional<juce::Array<juce::File>> injectedChoice;
};
} // namespace halvane::ptb
