/*
 * Checks when listeners hear about the offset edit switch and the Alt key. A recorder stores each
 * notification as a pair of edit state and Alt state, and the tests compare that history with the
 * calls made.
 */
#include "parameters/OffsetEditManager.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace osmira;

namespace
{
struct OffsetRecorder : OffsetEditManager::OffsetEditListener
{
    std::vector<std::pair<bool, bool>> changes;
    void offsetEditChanged (bool enabled, bool altHeld) override { changes.emplace_back (enabled, altHeld); }
};
} // namespace

TEST (OffsetEditManager, NotifiesOnEveryToggleAndOnAltChangesOnly)
{
    OffsetEditManager offset;
    OffsetRecorder recorder;
    offset.addOffsetEditListener (&recorder);
    // Adding the same listener again must have no effect; otherwise each change below would be
    // recorded twice.
    offset.addOffsetEditListener (&recorder);

    offset.toggleOffsetEdit();
    offset.toggleOffsetEdit();
    offset.setAltHeld (true);
    offset.setAltHeld (true);
    offset.setAltHeld (false);
    offset.setAltHeld (false);

    // Two toggles give the first two pairs, and Alt down and up give the last two. The repeated
    // setAltHeld calls change nothing and add no pair.
    const std::vector<std::pair<bool, bool>> expected { { true, false }, { false, false }, { false, true }, { false, false } };
    EXPECT_EQ (recorder.changes, expected);
    EXPECT_FALSE (offset.isOffsetEditEnabled());
    EXPECT_FALSE (offset.isAltHeld());

    offset.removeOffsetEditListener (&recorder);
    offset.toggleOffsetEdit();
    EXPECT_EQ (recorder.changes.size(), 4u);
    EXPECT_TRUE (offset.isOffsetEditEnabled());
}

TEST (OffsetEditManager, AltAndEditTogetherAreReportedAsBothFlags)
{
    OffsetEditManager offset;
    OffsetRecorder recorder;
    offset.addOffsetEditListener (&recorder);

    offset.toggleOffsetEdit();
    offset.setAltHeld (true);
    // Stops the test before back() could be called on an empty vector.
    ASSERT_EQ (recorder.changes.size(), 2u);
    EXPECT_EQ (recorder.changes.back(), std::make_pair (true, true));
    offset.removeOffsetEditListener (&recorder);
}
