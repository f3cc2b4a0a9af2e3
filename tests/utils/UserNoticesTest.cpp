/*
 * Checks a queue of notices that are posted one by one and taken all at once, where taking them
 * empties the queue.
 */
#include "HV_Shared_Lib/utils/UserNotices.h"

#include <gtest/gtest.h>

namespace
{
TEST (UserNoticesTest, HandsOverEachNoticeOnceInTheOrderPostedAndSkipsWaitingRepeats)
{
    halvane::UserNotices notices;

    notices.post ("WARNING", "The settings file was damaged.");
    notices.post ("ERROR", "The image archive is missing.");
    notices.post ("WARNING", "The settings file was damaged.");
    ASSERT_TRUE (notices.hasPending());

    const auto taken = notices.takePending();
    // The third post repeats one that is still waiting, so two are left, in the order first
    // posted.
    ASSERT_EQ (taken.size(), 2u);
    EXPECT_EQ (taken[0].message, "The settings file was damaged.");
    EXPECT_EQ (taken[1].title, "ERROR");
    EXPECT_FALSE (notices.hasPending());
    EXPECT_TRUE (notices.takePending().empty());

    // Once shown, the same problem found again is news again.
    notices.post ("WARNING", "The settings file was damaged.");
    EXPECT_EQ (notices.takePending().size(), 1u);
}
} // namespace
