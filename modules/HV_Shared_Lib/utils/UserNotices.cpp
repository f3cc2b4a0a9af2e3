/*
 * Queues notices and hands them over in one batch; duplicates are checked only against those still
 * waiting, so a notice already taken can be posted again.
 */
#include "HV_Shared_Lib/utils/UserNotices.h"

#include <algorithm>

namespace halvane
{
void UserNotices::post (const juce::String& title, const juce::String& message)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const Notice notice { title, message };

    if (std::find (pending.begin(), pending.end(), notice) != pending.end())
        return;

    pending.push_back (notice);
    sendChangeMessage();
}

std::vector<UserNotices::Notice> UserNotices::takePending()
{
    JUCE_ASSERT_MESSAGE_THREAD
    return std::exchange (pending, {});
}

} // namespace halvane
