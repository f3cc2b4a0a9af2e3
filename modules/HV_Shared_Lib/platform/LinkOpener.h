#pragma once

#include "HV_Shared_Lib/utils/BackgroundJob.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace halvane
{
/** Opens a web address in the desktop's web browser and learns whether that worked: a job thread
    waits for the answer and a failure is reported on the message thread. The desktop's opener
    (xdg-open) runs in a process that belongs to no process of this program, so none is left
    behind, whatever it does and however long it takes. Message thread, but for the launcher. */
class LinkOpener
{
public:
    /** Opens the address and says whether the desktop took it; runs on the job thread and may wait.
        The second argument tells when to stop waiting (the opener is then left to itself). */
    using Launcher = std::function<bool (const juce::String& address, const std::function<bool()>& shouldStop)>;

    /** How long the desktop may take before its silence counts as success (a browser that the
        opener starts in the foreground answers only when it closes). */
    static constexpr int answerTimeoutMs = 10000;

    LinkOpener() = default;

    /** Stops waiting for an answer; a failure found later is not reported. */
    ~LinkOpener() = default;

    /** Opens the address; `onFailure` runs on the message thread when it could not be opened.
        A second address while the first still waits for its answer is ignored (false). */
    bool open (const juce::String& address, std::function<void()> onFailure);

    /** Runs "xdg-open address" detached and waits (at most answerTimeoutMs) for its exit status:
        true when it reported success or is still at work, false when it failed, was missing or
        could not be started. */
    static bool launchWithXdgOpen (const juce::String& address, const std::function<bool()>& shouldStop);

    /** The desktop's opener by default; tests replace it. */
    Launcher launcher = launchWithXdgOpen;

private:
    BackgroundJob job;
};
} // namespace halvane
