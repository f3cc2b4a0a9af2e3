#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/* The time-like settings of the cross-modulation LFO and envelope: a normalised position 0..1 means a
   time in seconds when free running and a note length in beats when tempo synced. The engine turns a
   synced length into seconds as beats x 60 / tempo. All range functions are pure and allocation-free
   (any thread); their sync tables are built on first use, thread-safely. */
namespace osmira::xmod
{
/** Free: seconds = base x ratio^v. Synced: the table entry nearest (n - 1) v (halves to even). */
struct SyncableTimeRangeShape
{
    float base;
    float ratio;
    const juce::Array<float>& (*getSyncTable)();
};

float fromNormalised (const SyncableTimeRangeShape& shape, float normalised, bool synced) noexcept;

/** Free: ln (x / base) / ln (ratio), not limited to 0..1 (0 for x <= 0). Synced: index of
    the entry exactly equal to x over (n - 1), or -1 / (n - 1) when x is not in the table. */
float toNormalised (const SyncableTimeRangeShape& shape, float value, bool synced) noexcept;

/** The LFO cycle time (larger positions mean slower LFOs): 0.00781 s .. 128 s, 31 synced lengths. */
struct XlfoRateRange
{
    static const SyncableTimeRangeShape shape;
    static const juce::Array<float>& getSyncTable();
    static float fromNormalised (float v, bool synced) noexcept { return xmod::fromNormalised (shape, v, synced); }
    static float toNormalised (float x, bool synced) noexcept { return xmod::toNormalised (shape, x, synced); }
};

/** The LFO fade-in time: 0.0001 s .. 128 s, 35 synced lengths (the only table with 1/96 beat). */
struct XlfoIntroRange
{
    static const SyncableTimeRangeShape shape;
    static const juce::Array<float>& getSyncTable();
    static float fromNormalised (float v, bool synced) noexcept { return xmod::fromNormalised (shape, v, synced); }
    static float toNormalised (float x, bool synced) noexcept { return xmod::toNormalised (shape, x, synced); }
};

/** Delay, attack, decay and release of the envelope: 0.0001 s .. 128 s, 34 synced lengths. */
struct XadsrTimeRange
{
    static const SyncableTimeRangeShape shape;
    static const juce::Array<float>& getSyncTable();
    static float fromNormalised (float v, bool synced) noexcept { return xmod::fromNormalised (shape, v, synced); }
    static float toNormalised (float x, bool synced) noexcept { return xmod::toNormalised (shape, x, synced); }
};

/** Value-to-text of a syncable time: the note name while synced ("1/8T"), else seconds with three
    decimals ("0.500 s"). isSynced is asked at every call. Message thread or host threads. */
std::function<juce::String (float, int)> makeSyncableTimeStringFromValue (const SyncableTimeRangeShape& shape,
                                                                           std::function<bool()> isSynced);

/** Text-to-value of a syncable time, the inverse of the text above. Synced: a note name (any case,
    blanks ignored), else a / b beats, else a number of beats; a length this range does not hold keeps
    the current value. Free: seconds, with an optional final "s"; a final "ms" reads as milliseconds. */
std::function<float (const juce::String&)> makeValueFromSyncableTimeString (const SyncableTimeRangeShape& shape,
                                                                            std::function<bool()> isSynced,
                                                                            std::function<float()> currentValue);

template <typename RangeType>
std::function<juce::String (float, int)> makeSyncableTimeStringFromValue (std::function<bool()> isSynced)
{
    return makeSyncableTimeStringFromValue (RangeType::shape, std::move (isSynced));
}

template <typename RangeType>
std::function<float (const juce::String&)> makeValueFromSyncableTimeString (std::function<bool()> isSynced,
                                                                            std::function<float()> currentValue)
{
    return makeValueFromSyncableTimeString (RangeType::shape, std::move (isSynced), std::move (currentValue));
}
} // namespace osmira::xmod
