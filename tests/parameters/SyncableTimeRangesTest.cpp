/*
 * Tests the mapping between a normalised parameter value and a length of time, both as numbers and
 * as text. Each range has two modes: free values follow an exponential curve in seconds, and
 * synced values pick an entry from a table of lengths in beats, with index / (size - 1) as the
 * normalised value. The text converters learn the mode through a callback, and the parser has a
 * second callback for the current value, which it returns when a typed length is not in the table.
 */
#include "parameters/SyncableTimeRanges.h"

#include <gtest/gtest.h>

using namespace osmira::xmod;

namespace
{
template <typename Range>
struct Converters
{
    // The lambdas capture this, so a copied or moved Converters would still read the switch of the
    // object it came from. They are also made before isSynced and current are initialised, so they
    // must not be called during construction.
    explicit Converters (bool synced)
        : toText (makeSyncableTimeStringFromValue<Range> ([this] { return isSynced; })),
          fromText (makeValueFromSyncableTimeString<Range> ([this] { return isSynced; }, [this] { return current; })),
          isSynced (synced)
    {
    }

    std::function<juce::String (float, int)> toText;
    std::function<float (const juce::String&)> fromText;
    bool isSynced;
    // Falls between table entries in all three ranges, for example 0.37 * 34 = 12.58 in the intro
    // table, so a kept value cannot be mistaken for a found one.
    float current = 0.37f;
};
} // namespace

TEST (SyncableTimeRanges, TablesHaveTheirSizes)
{
    EXPECT_EQ (XlfoRateRange::getSyncTable().size(), 31);
    EXPECT_EQ (XlfoIntroRange::getSyncTable().size(), 35);
    EXPECT_EQ (XadsrTimeRange::getSyncTable().size(), 34);
    EXPECT_EQ (XlfoRateRange::getSyncTable()[0], 1.0f / 64.0f);
    EXPECT_TRUE (XlfoIntroRange::getSyncTable().contains (1.0f / 96.0f));
    EXPECT_FALSE (XadsrTimeRange::getSyncTable().contains (1.0f / 96.0f));
}

TEST (SyncableTimeRanges, EnvelopeEndsFreeAndSynced)
{
    Converters<XadsrTimeRange> free (false), synced (true);
    EXPECT_EQ (free.toText (0.0f, 0), "0.000 s");
    EXPECT_EQ (free.toText (1.0f, 0), "128.000 s");
    EXPECT_EQ (synced.toText (0.0f, 0), "0");
    EXPECT_EQ (synced.toText (1.0f, 0), "64/1");
}

TEST (SyncableTimeRanges, RateNeverShowsZeroWhenSynced)
{
    Converters<XlfoRateRange> free (false), synced (true);
    EXPECT_EQ (free.toText (0.0f, 0), "0.008 s");
    EXPECT_EQ (synced.toText (0.0f, 0), "1/256");
    // The free curve is 0.00781 * (128 / 0.00781)^value. At 0.4285938 the power is about 64, and
    // 64 * 0.00781 = 0.5 s.
    EXPECT_EQ (free.toText (0.4285938f, 0), "0.500 s");

    for (const auto* typed : { "0.5", "0.5 s", "0.5S" })
        EXPECT_EQ (free.toText (free.fromText (typed), 0), "0.500 s") << typed;
}

TEST (SyncableTimeRanges, FreeTextsReadBackToThemselves)
{
    Converters<XlfoIntroRange> intro (false);
    Converters<XlfoRateRange> rate (false);
    for (int i = 1; i <= 50; ++i)
    {
        const auto v = (float) i / 50.0f;
        EXPECT_EQ (intro.toText (intro.fromText (intro.toText (v, 0)), 0), intro.toText (v, 0)) << v;
        EXPECT_EQ (rate.toText (rate.fromText (rate.toText (v, 0)), 0), rate.toText (v, 0)) << v;
    }
}

TEST (SyncableTimeRanges, MillisecondsAreReadAsMilliseconds)
{
    Converters<XadsrTimeRange> free (false);
    EXPECT_EQ (free.toText (free.fromText ("250 ms"), 0), "0.250 s");
    EXPECT_GT (free.fromText ("250"), 1.0f); // seconds: beyond the range, which the parameter limits
    EXPECT_EQ (free.toText (std::min (1.0f, free.fromText ("250")), 0), "128.000 s");
}

TEST (SyncableTimeRanges, SyncedTextsFindTheirLengths)
{
    Converters<XlfoIntroRange> intro (true);
    const auto& table = XlfoIntroRange::getSyncTable();
    // A beat is a quarter note: 1/8T is 0.5 * 2 / 3 = 1/3 beat, and 1 1/2 whole notes are 6 beats.
    // The search compares floats exactly, so a length must be written here to the same value that
    // the table holds.
    const auto positionOf = [&table] (float beats) { return (float) table.indexOf (beats) / (float) (table.size() - 1); };

    EXPECT_EQ (intro.fromText ("1/8T"), positionOf (1.0f / 3.0f));
    EXPECT_EQ (intro.fromText (" 1 / 8 t "), positionOf (1.0f / 3.0f));
    EXPECT_EQ (intro.fromText ("3/4"), positionOf (0.75f));
    EXPECT_EQ (intro.fromText ("1/4 d"), positionOf (1.5f));
    EXPECT_EQ (intro.fromText ("1 1/2"), positionOf (6.0f));
    EXPECT_EQ (intro.fromText ("1/256T"), positionOf (1.0f / 96.0f));
    EXPECT_EQ (intro.fromText ("abc"), 0.0f);
    EXPECT_EQ (intro.fromText ("1/5"), intro.current); // no such length: keep the value
    EXPECT_EQ (intro.fromText ("0.3"), intro.current);

    for (int i = 0; i < table.size(); ++i)
        EXPECT_EQ (intro.fromText (intro.toText (positionOf (table[i]), 0)), positionOf (table[i])) << i;
}

TEST (SyncableTimeRanges, LengthsOtherRangesHoldKeepTheValue)
{
    Converters<XadsrTimeRange> envelope (true);
    Converters<XlfoRateRange> rate (true);
    EXPECT_EQ (envelope.fromText ("1/256T"), envelope.current);
    // Text without a number reads as 0. The intro table has an entry for 0 and returns its
    // position, while the rate table has none, so the current value is kept.
    EXPECT_EQ (rate.fromText ("abc"), rate.current);
    EXPECT_EQ (rate.fromText ("0"), rate.current);
}

TEST (SyncableTimeRanges, SyncedPositionsRoundToTheNearestEntryHalvesToEven)
{
    const auto& table = XadsrTimeRange::getSyncTable();
    const auto n = (float) (table.size() - 1);
    EXPECT_EQ (XadsrTimeRange::fromNormalised (2.5f / n, true), table[2]);
    EXPECT_EQ (XadsrTimeRange::fromNormalised (3.5f / n, true), table[4]);
    EXPECT_EQ (XadsrTimeRange::fromNormalised (2.4f / n, true), table[2]);
    EXPECT_EQ (XadsrTimeRange::fromNormalised (-0.5f, true), 0.0f);
    // No entry is 0.2 beats long, so the search gives index -1, and -1 / 33 comes out as the
    // position.
    EXPECT_EQ (XadsrTimeRange::toNormalised (0.2f, true), -1.0f / n);
}

TEST (SyncableTimeRanges, FreeMappingFollowsItsFormula)
{
    EXPECT_NEAR (XlfoRateRange::fromNormalised (0.0f, false), 0.00781f, 1.0e-7f);
    EXPECT_NEAR (XlfoRateRange::fromNormalised (1.0f, false), 128.0f, 0.01f);
    EXPECT_NEAR (XadsrTimeRange::fromNormalised (0.5f, false), 0.0001f * std::sqrt (1280000.0f), 1.0e-3f);
    // Zero has no logarithm, so it needs its own case to land on position 0.
    EXPECT_EQ (XadsrTimeRange::toNormalised (0.0f, false), 0.0f);
    EXPECT_NEAR (XadsrTimeRange::toNormalised (128.0f, false), 1.0f, 1.0e-4f);
}
