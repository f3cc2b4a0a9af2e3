/*
 * Converts a normalised parameter value to and from either a time on an exponential curve or a
 * note length in beats, and both to and from text. A shape supplies base, ratio and sync table,
 * and the synced flag picks the path. The two factory functions wrap the conversions into text
 * callbacks that ask isSynced on each call, so a mode change takes effect at once. Sync tables are
 * filtered from one master list on first use.
 */
#include "parameters/SyncableTimeRanges.h"

#include "parameters/ValueConverters.h"
#include "parameters/ValueTextTables.h"

#include <cmath>

namespace osmira::xmod
{
namespace
{
    /** Every length of the three tables, ascending; a mark per table says which it holds. */
    struct SyncLength
    {
        float beats;
        bool rate, intro, envelope;
    };

    // Adding or removing a row shifts the normalised value of other lengths, since that value is
    // index / (size - 1). One beat has index 13 of 31 entries in the rate table, about 0.433, but
    // index 17 of 35 in the intro table, exactly 0.5.
    const SyncLength syncLengths[] = {
        { 0.0f, false, true, true },
        { 1.0f / 256.0f, false, true, true },
        { 1.0f / 128.0f, false, true, true },
        { 1.0f / 96.0f, false, true, false },
        { 1.0f / 64.0f, true, true, true },
        { 1.0f / 32.0f, true, true, true },
        { 1.0f / 24.0f, true, true, true },
        { 1.0f / 16.0f, true, true, true },
        { 1.0f / 12.0f, true, true, true },
        { 1.0f / 8.0f, true, true, true },
        { 1.0f / 6.0f, true, true, true },
        { 1.0f / 4.0f, true, true, true },
        { 1.0f / 3.0f, true, true, true },
        { 3.0f / 8.0f, true, true, true },
        { 1.0f / 2.0f, true, true, true },
        { 2.0f / 3.0f, true, true, true },
        { 3.0f / 4.0f, true, true, true },
        { 1.0f, true, true, true },
        { 4.0f / 3.0f, true, true, true },
        { 3.0f / 2.0f, true, true, true },
        { 2.0f, true, true, true },
        { 3.0f, true, true, true },
        { 4.0f, true, true, true },
        { 6.0f, true, true, true },
        { 8.0f, true, true, true },
        { 12.0f, true, true, true },
        { 16.0f, true, true, true },
        { 24.0f, true, true, true },
        { 32.0f, true, true, true },
        { 48.0f, true, true, true },
        { 64.0f, true, true, true },
        { 96.0f, true, true, true },
        { 128.0f, true, true, true },
        { 192.0f, true, true, true },
        { 256.0f, true, true, true },
    };

    juce::Array<float> makeTable (bool SyncLength::*member)
    {
        juce::Array<float> table;
        for (const auto& length : syncLengths)
            if (length.*member)
                table.add (length.beats);
        return table;
    }

    constexpr float secondsRounding = 1000.0f;
    // Half of the 0.001 step that the three-decimal text shows.
    constexpr float correctionTolerance = 0.0005f;

    // Matching is by exact float equality. A length the table lacks gives one step below zero, -1
    // / 30 for the rate table, which fromNormalised reads as index -1 and turns into 0 beats.
    float syncNormalised (const juce::Array<float>& table, float beats) noexcept
    {
        const auto last = static_cast<float> (table.size() - 1);
        for (int i = 0; i < table.size(); ++i)
            if (table[i] == beats)
                return static_cast<float> (i) / last;
        return -1.0f / last;
    }

    juce::String syncNormalForm (const juce::String& text)
    {
        return text.trim().toLowerCase().removeCharacters (" \t");
    }

    /** The length in beats a typed synced text names, or NaN when it names none. */
    float beatsFromText (const juce::String& s)
    {
        const auto name = syncNormalForm (s);
        for (const auto& [beats, noteName] : tables::syncNoteNames)
            if (syncNormalForm (noteName) == name)
                return beats;

        if (s.contains ("/"))
        {
            const auto tokens = juce::StringArray::fromTokens (s, "/", {});
            if (tokens.size() == 2)
            {
                const auto denominator = utils::scaling::leadingNumber (tokens[1]);
                // Dividing before narrowing lets "2/3" end on the same float as the table's 2.0f /
                // 3.0f, which the caller's exact search needs.
                if (denominator != 0.0)
                    return static_cast<float> (utils::scaling::leadingNumber (tokens[0]) / denominator);
            }
        }

        return static_cast<float> (utils::scaling::leadingNumber (s));
    }
} // namespace

float fromNormalised (const SyncableTimeRangeShape& shape, float normalised, bool synced) noexcept
{
    // Runs from base at 0 to base * ratio at 1, without clamping. With 0.0001 and 1280000 that is
    // 0.0001 to 128, and 0.5 gives about 0.113.
    if (! synced)
        return shape.base * std::pow (shape.ratio, normalised);

    const auto& table = shape.getSyncTable();
    const auto position = static_cast<float> (table.size() - 1) * normalised;
    // The negated test also catches NaN, and it keeps values an int cannot hold away from the
    // rounding below.
    if (! (std::abs (position) < 1.0e6f))
        return 0.0f;

    // In the 31-entry rate table, 0.75 gives position 22.5, which rounds to 22 and reads 16 beats.
    const auto index = juce::roundToInt (position); // halves to even
    return juce::isPositiveAndBelow (index, table.size()) ? table[index] : 0.0f;
}

float toNormalised (const SyncableTimeRangeShape& shape, float value, bool synced) noexcept
{
    if (synced)
        return syncNormalised (shape.getSyncTable(), value);

    // Zero and negative values have no finite logarithm; the negated test sends NaN the same way.
    if (! (value > 0.0f))
        return 0.0f;

    return std::log (value / shape.base) / std::log (shape.ratio);
}

// Shapes hold the getter, not the table, so constructing one does not build its table.
const SyncableTimeRangeShape XlfoRateRange::shape { 0.00781f, 16389.244f, &XlfoRateRange::getSyncTable };
const SyncableTimeRangeShape XlfoIntroRange::shape { 0.0001f, 1280000.0f, &XlfoIntroRange::getSyncTable };
const SyncableTimeRangeShape XadsrTimeRange::shape { 0.0001f, 1280000.0f, &XadsrTimeRange::getSyncTable };

const juce::Array<float>& XlfoRateRange::getSyncTable()
{
    static const auto table = makeTable (&SyncLength::rate);
    return table;
}

const juce::Array<float>& XlfoIntroRange::getSyncTable()
{
    static const auto table = makeTable (&SyncLength::intro);
    return table;
}

const juce::Array<float>& XadsrTimeRange::getSyncTable()
{
    static const auto table = makeTable (&SyncLength::envelope);
    return table;
}

std::function<juce::String (float, int)> makeSyncableTimeStringFromValue (const SyncableTimeRangeShape& shape,
                                                                           std::function<bool()> isSynced)
{
    // The shape is captured by reference and must outlive the returned function, as the static
    // shapes above do.
    return [&shape, isSynced = std::move (isSynced)] (float value, int)
    {
        if (isSynced())
        {
            const auto beats = fromNormalised (shape, value, true);
            const auto name = tables::findSyncNoteName (beats);
            return name.isNotEmpty() ? name : juce::String (beats);
        }

        return juce::String (fromNormalised (shape, value, false), 3) + " s";
    };
}

std::function<float (const juce::String&)> makeValueFromSyncableTimeString (const SyncableTimeRangeShape& shape,
                                                                            std::function<bool()> isSynced,
                                                                            std::function<float()> currentValue)
{
    return [&shape, isSynced = std::move (isSynced), currentValue = std::move (currentValue)] (const juce::String& text)
    {
        auto s = text.trim();

        if (isSynced())
        {
            const auto beats = beatsFromText (s);
            const auto& table = shape.getSyncTable();

            // A length this range holds; anything else (no such length, or one only other ranges hold)
            // keeps the parameter's value instead of jumping to the first entry.
            if (std::isfinite (beats) && table.contains (beats))
                return syncNormalised (table, beats);

            return currentValue ? currentValue() : 0.0f;
        }

        auto scale = 1.0;
        // "ms" has to be tested before "s", because "250ms" ends in both; it becomes 250 * 0.001 =
        // 0.25 s.
        if (s.endsWithIgnoreCase ("ms"))
        {
            s = s.dropLastCharacters (2).trimEnd();
            scale = 0.001;
        }
        else if (s.endsWithIgnoreCase ("s"))
        {
            s = s.dropLastCharacters (1).trimEnd();
        }

        const auto seconds = static_cast<float> (utils::scaling::leadingNumber (s) * scale);
        const auto target = std::round (seconds * secondsRounding) / secondsRounding;

        // The fast logarithm and power do not invert each other exactly: nudge x so the text reads back.
        auto x = target;
        // Up to two Newton steps: l is what x reads back as, w the slope measured over a small
        // step h, and x moves by error / slope. A nearly flat slope would blow up the quotient, so
        // the plain error is added instead.
        for (int pass = 0; pass < 2; ++pass)
        {
            const auto l = fromNormalised (shape, toNormalised (shape, x, false), false);
            if (std::abs (target - l) <= correctionTolerance)
                break;

            // The step grows with x so that float rounding does not swallow it: near 100 floats
            // lie about 0.0000076 apart, so a fixed 0.000001 would vanish, while the scaled step
            // is 0.0001.
            const auto h = std::max (std::abs (x), 1.0f) * 1.0e-6f;
            const auto w = (fromNormalised (shape, toNormalised (shape, x + h, false), false) - l) / h;
            x += std::abs (w) > 1.0e-9f ? (target - l) / w : (target - l);
        }

        return toNormalised (shape, x, false);
    };
}
} // namespace osmira::xmod
