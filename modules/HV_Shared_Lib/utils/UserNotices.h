#pragma once

#include <juce_events/juce_events.h>

#include <vector>

namespace halvane
{
/** Problems the user must be told about that were found away from any editor: a damaged file that
    was mended or set aside, values that were replaced, a missing resource. Anything on the message
    thread posts them; an editor takes them once it is really on screen and shows each one once, so
    an editor a host creates only to probe for one (and never shows) uses nothing up.

    Message thread only. Listeners hear of a post asynchronously (juce::ChangeBroadcaster). */
class UserNotices : public juce::ChangeBroadcaster
{
public:
    struct Notice
    {
        juce::String title;   // "ERROR", "WARNING" or "INFO", as the alerts use
        juce::String message;

        bool operator== (const Notice& other) const { return title == other.title && message == other.message; }
    };

    /** Queues a notice; one that is already waiting with the same title and text is not queued twice. */
    void post (const juce::String& title, const juce::String& message);

    bool hasPending() const noexcept { return ! pending.empty(); }

    /** Hands over every waiting notice, oldest first, and forgets them. */
    std::vector<Notice> takePending();

private:
    std::vector<Notice> pending;
};

} // namespace halvane
