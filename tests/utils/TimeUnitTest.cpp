/*
 * Checks how a length in whole notes becomes a short musical fraction within a character limit,
 * and how a time unit chooses between its own tempo and the host's and tells its listeners.
 */
#include "HV_Shared_Lib/utils/TimeUnit.h"

#include <gtest/gtest.h>

using halvane::varn::qlt::TimeUnit;

namespace
{
std::string text (double wholeNotes, int maximumLength)
{
    TimeUnit unit;
    // One extra byte for the terminator. The filling holds no zero byte, so the terminator has to
    // come from toString(), whose result counts it: 4 for 1/4.
    std::vector<char> buffer ((size_t) maximumLength + 1, 'x');
    const auto written = unit.toString (buffer.data(), wholeNotes, maximumLength);
    EXPECT_EQ (written, (int) std::strlen (buffer.data()) + 1);
    return buffer.data();
}
} // namespace

TEST (TimeUnit, WritesMusicalFractions)
{
    // T multiplies by 2/3 and D by 3/2: 1/2T is 1/3, and 1.75 is 1 plus 1/2D. 0.3 has no exact
    // form here and becomes 7/16T, about 0.2917.
    const std::pair<double, const char*> cases[] = {
        { 0.25, "1/4" }, { 1.0 / 3.0, "1/2T" }, { 1.0 / 6.0, "1/4T" }, { 0.375, "1/4D" }, { 0.1875, "1/8D" },
        { 1.5, "1 1/2" }, { 1.75, "1 1/2D" }, { 2.0, "2/1" }, { 0.9999999, "1/1" }, { 0.0, "0" }, { 0.3, "7/16T" },
        { 1.0, "1/1" }, { 0.5, "1/2" }, { 0.125, "1/8" },
    };

    for (const auto& [wholeNotes, expected] : cases)
        EXPECT_EQ (text (wholeNotes, 20), expected) << wholeNotes;
}

TEST (TimeUnit, RespectsItsLengthLimit)
{
    EXPECT_EQ (text (1.5, 6), "1/1");
    EXPECT_EQ (text (1.5, 3), "");
    // Only three characters fit, so the T is dropped.
    EXPECT_EQ (text (1.0 / 3.0, 3), "1/2");
    EXPECT_EQ (text (0.25, 0), "");
    EXPECT_EQ (text (-1.0, 20), "0");
    EXPECT_EQ (text (std::numeric_limits<double>::quiet_NaN(), 20), "0");
}

TEST (TimeUnit, TempoFollowsTheHostOnlyWhileSynced)
{
    struct Recorder : TimeUnit::Listener
    {
        void timeUnitTempoChanged (float tempo) override { heard.push_back (tempo); }
        std::vector<float> heard;
    };

    TimeUnit unit;
    Recorder recorder;
    unit.addListener (&recorder);
    EXPECT_EQ (unit.getTempo(), 120.0);
    EXPECT_EQ (unit.getUnitCode(), TimeUnit::freeUnitCode);

    unit.setHostTempo (140.0);
    unit.setSynced (false);
    EXPECT_EQ (unit.getTempo(), 120.0);
    EXPECT_EQ (unit.getHostTempo(), 140.0);

    unit.setSynced (true);
    EXPECT_EQ (unit.getTempo(), 140.0);
    EXPECT_EQ (unit.getUnitCode(), TimeUnit::syncedUnitCode);
    // Listeners hear the tempo in force: 120 while free, although the host is at 140.
    EXPECT_EQ (recorder.heard, (std::vector<float> { 120.0f, 120.0f, 140.0f }));

    // Rejected values leave the tempo alone and notify nobody.
    for (const double bad : { 0.0, -5.0, 5000.0, std::numeric_limits<double>::quiet_NaN() })
        unit.setHostTempo (bad);
    EXPECT_EQ (unit.getTempo(), 140.0);
    EXPECT_EQ (recorder.heard.size(), 3u);
    // The recorder is destroyed before the unit, which must not keep a pointer to it.
    unit.removeListener (&recorder);
}
