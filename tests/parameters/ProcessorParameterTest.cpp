/*
 * Checks the shared Bool, Int and Float parameters on their own, without a processor or host.
 * Values enter as normalised 0 to 1 floats through setValue, are clamped and snapped, and come
 * back as plain values from get() or normalised from getValue(). Typed text takes another path:
 * the parameter's own shown texts are tried before the parser, and the result is returned
 * normalised without being stored. A lock or a NaN stops a write before it reaches the value or
 * the valueChanged hook.
 */
#include "HV_Shared_Lib/parameters/ProcessorParameterBool.h"
#include "HV_Shared_Lib/parameters/ProcessorParameterFloat.h"
#include "HV_Shared_Lib/parameters/ProcessorParameterGroup.h"
#include "HV_Shared_Lib/parameters/ProcessorParameterInt.h"

#include <gtest/gtest.h>

#include <cmath>

using halvane::ProcessorParameterBool;
using halvane::ProcessorParameterFloat;
using halvane::ProcessorParameterInt;

namespace
{
// Counts calls of the valueChanged hook, so a test can tell a rejected write from one that stored
// the same value.
struct CountingFloat : ProcessorParameterFloat
{
    CountingFloat() : ProcessorParameterFloat ("Level", "Level", { 0.0f, 1.0f }, 0.5f, {}, {}, {}) {}
    void valueChanged (float) override { ++calls; }
    int calls = 0;
};
} // namespace

TEST (ProcessorParameterBool, SnapsAndClampsWrittenValues)
{
    ProcessorParameterBool parameter ("Switch", "Switch", false, {}, {}, {});
    // The threshold is 0.5 and belongs to the upper state: 0.5 gives 1 and 0.49 gives 0. Values
    // outside 0 to 1 end in the nearer state.
    const std::pair<float, float> cases[] = { { 0.5f, 1.0f }, { 0.49f, 0.0f }, { -3.0f, 0.0f }, { 7.0f, 1.0f } };

    for (const auto& [written, stored] : cases)
    {
        parameter.setValue (written);
        EXPECT_EQ (parameter.getValue(), stored) << written;
    }

    EXPECT_EQ (parameter.getNumSteps(), 2);
    EXPECT_TRUE (parameter.isDiscrete());
    EXPECT_TRUE (parameter.isBoolean());
    EXPECT_EQ (parameter.getDefaultValue(), 0.0f);
}

TEST (ProcessorParameterBool, DefaultTextAndParser)
{
    ProcessorParameterBool parameter ("Switch", "Switch", true, {}, {}, {});
    EXPECT_EQ (parameter.getText (1.0f, 0), "On");
    EXPECT_EQ (parameter.getText (0.2f, 0), "Off");

    // Words match in any case and a number other than zero reads as on. Text that is neither, such
    // as "abc", reads as off.
    for (const auto* text : { "YES", "On", "2", "true" })
        EXPECT_EQ (parameter.getValueForText (text), 1.0f) << text;
    for (const auto* text : { "off", "No", "abc", "0", "FALSE" })
        EXPECT_EQ (parameter.getValueForText (text), 0.0f) << text;

    // Typed text gives back the value it displays.
    for (const float v : { 0.0f, 1.0f })
        EXPECT_EQ (parameter.getValueForText (parameter.getText (v, 0)), v);
}

TEST (ProcessorParameterInt, RoundsHalvesToEvenAndCountsSteps)
{
    ProcessorParameterInt parameter ("Mode", "Mode", 0, 4, 0, {}, {}, {});
    // The range 0 to 4 multiplies by 4: 0.625 gives 2.5 and rounds down to 2, while 0.875 gives
    // 3.5 and rounds up to 4. Both halves go to the even neighbour.
    const std::pair<float, int> cases[] = { { 0.625f, 2 }, { 0.875f, 4 }, { 0.3f, 1 }, { -1.0f, 0 }, { 9.0f, 4 } };

    for (const auto& [written, stored] : cases)
    {
        parameter.setValue (written);
        EXPECT_EQ (parameter.get(), stored) << written;
        EXPECT_FLOAT_EQ (parameter.getValue(), (float) stored / 4.0f);
    }

    EXPECT_EQ (parameter.getNumSteps(), 5);
    EXPECT_TRUE (parameter.isDiscrete());
    EXPECT_EQ (parameter.getValueForText ("12"), 1.0f);
    // The last write left the value at 4, so 0.0 here is what the text parsed to and not the value
    // being kept.
    EXPECT_EQ (parameter.getValueForText ("abc"), 0.0f);
    EXPECT_EQ (parameter.getText (0.5f, 0), "2");

    ProcessorParameterInt oneToTen ("Count", "Count", 1, 10, 3, {}, {}, {});
    // Steps count the values and not the gaps: 1 to 10 has ten values but nine gaps, so the
    // default 3 sits at (3 - 1) / 9.
    EXPECT_EQ (oneToTen.getNumSteps(), 10);
    EXPECT_FLOAT_EQ (oneToTen.getDefaultValue(), 2.0f / 9.0f);
}

TEST (ProcessorParameterFloat, DefaultTextDecimalsFollowTheInterval)
{
    // The interval's own decimals set the places, so 0.25 needs two. An interval of 0 means a
    // continuous range and shows seven.
    const std::pair<float, int> decimals[] = { { 0.01f, 2 }, { 0.25f, 2 }, { 0.001f, 3 }, { 0.0f, 7 }, { 1.0f, 0 }, { 0.5f, 1 }, { 2.0f, 0 } };
    for (const auto& [interval, places] : decimals)
        EXPECT_EQ (ProcessorParameterFloat::getDecimalPlacesForInterval (interval), places) << interval;

    ProcessorParameterFloat hundredths ("A", "A", { 0.0f, 1.0f, 0.01f }, 0.25f, {}, {}, {});
    EXPECT_EQ (hundredths.getText (0.25f, 0), "0.25");

    ProcessorParameterFloat continuous ("B", "B", { 0.0f, 1.0f }, 0.25f, {}, {}, {});
    EXPECT_EQ (continuous.getText (0.25f, 0), "0.2500000");
    // The second argument limits the length of the text; 0 leaves it whole, and 4 cuts "0.2500000"
    // to "0.25".
    EXPECT_EQ (continuous.getText (0.25f, 4), "0.25");

    ProcessorParameterFloat whole ("C", "C", { 0.0f, 10.0f, 1.0f }, 3.0f, {}, {}, {});
    EXPECT_EQ (whole.getText (0.3f, 0), "3");
    // A Float stays non-discrete to the host even with an interval of 1, although its values snap
    // to whole numbers.
    EXPECT_EQ (whole.getNumSteps(), std::numeric_limits<int>::max());
    EXPECT_FALSE (whole.isDiscrete());
    EXPECT_TRUE (whole.isAutomatable());

    // Typed text gives back the value it displays.
    EXPECT_FLOAT_EQ (whole.getValueForText (whole.getText (0.7f, 0)), 0.7f);
    EXPECT_FLOAT_EQ (hundredths.getValueForText ("0.37"), 0.37f);
}

TEST (ProcessorParameterFloat, SnapsToTheIntervalOnWriteAndRead)
{
    ProcessorParameterFloat parameter ("A", "A", { 0.0f, 10.0f, 1.0f }, 3.0f, {}, {}, {});
    parameter.setValue (0.34f);
    // 0.34 of the range is 3.4 and snaps to 3. getValue() then returns 0.3, the position of the
    // snapped value and not the one written.
    EXPECT_EQ (parameter.get(), 3.0f);
    EXPECT_FLOAT_EQ (parameter.getValue(), 0.3f);
    EXPECT_FLOAT_EQ (parameter.getDefaultValue(), 0.3f);
}

TEST (ProcessorParameters, LockKeepsValueAndSilencesTheHook)
{
    CountingFloat parameter;
    parameter.setLocked (true);
    parameter.setValue (0.9f);
    EXPECT_EQ (parameter.get(), 0.5f);
    EXPECT_EQ (parameter.calls, 0);

    parameter.setLocked (false);
    parameter.setValue (0.9f);
    EXPECT_FLOAT_EQ (parameter.get(), 0.9f);
    // One call, from the write after unlocking: the write refused under the lock is dropped, not
    // held back for later.
    EXPECT_EQ (parameter.calls, 1);

    ProcessorParameterInt integer ("I", "I", 0, 4, 1, {}, {}, {});
    integer.setLocked (true);
    integer.setValue (1.0f);
    EXPECT_EQ (integer.get(), 1);

    ProcessorParameterBool boolean ("B", "B", false, {}, {}, {});
    boolean.setLocked (true);
    boolean.setValue (1.0f);
    EXPECT_FALSE (boolean.get());
}

TEST (ProcessorParameters, NanFromAHostKeepsTheValue)
{
    CountingFloat parameter;
    // Comparisons with NaN are false, so an ordinary clamp can let it through; it has to be
    // rejected before the store.
    parameter.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (parameter.get(), 0.5f);
    EXPECT_EQ (parameter.calls, 0);
}

TEST (ProcessorParameters, FlagsDefaultsAndVersionHint)
{
    ProcessorParameterFloat parameter ("Cutoff", "Cutoff", { 0.0f, 1.0f }, 0.5f, "Hz", {}, {});
    EXPECT_FALSE (parameter.isLocked());
    EXPECT_TRUE (parameter.shouldRestoreFromPatch());
    EXPECT_EQ (parameter.getParameterID(), "Cutoff");
    EXPECT_EQ (parameter.getVersionHint(), 1);
    EXPECT_EQ (parameter.getLabel(), "Hz");

    // Code that holds only the JUCE type reaches the lock through this cast, so the classes must
    // keep both bases.
    juce::RangedAudioParameter& ranged = parameter;
    EXPECT_NE (dynamic_cast<halvane::ProcessorParameterBase*> (&ranged), nullptr);

    halvane::ProcessorParameterGroup group ("Filter", "Filter", " ");
    EXPECT_EQ (group.getID(), "Filter");
}

TEST (ProcessorParameterInt, ItsOwnTextsNameTheirValuesWhateverTheParser)
{
    // A parser that knows no names: the parameter still reads every text it shows, in any case.
    const juce::StringArray names { "Poly", "Mono", "Up/Down" };
    // The parser returns 0 for "Mono", so 0.5 can only come from matching the shown texts first.
    // That match ignores case and spaces, even inside "up / down". "2" is no shown text and goes
    // to the parser, which gives 2 of 2, or 1.0.
    ProcessorParameterInt parameter ("Mode", "Mode", 0, 2, 0, {}, [names] (int v, int) { return names[v]; },
                                     [] (const juce::String& text) { return text.getIntValue(); });

    const std::pair<const char*, float> cases[] = { { "Mono", 0.5f }, { "mono", 0.5f }, { " up / down ", 1.0f },
                                                    { "2", 1.0f }, { "Stereo", 0.0f } };
    for (const auto& [text, normalised] : cases)
        EXPECT_EQ (parameter.getValueForText (text), normalised) << text;

    EXPECT_EQ (parameter.getPlainValueForText ("7"), 7); // before the range clamps it
}

TEST (ProcessorParameterBool, ItsOwnTextsNameTheirStates)
{
    // This parser answers false to everything, so "synced" gives 1.0 only if the shown text is
    // matched before it is asked.
    ProcessorParameterBool parameter ("Sync", "Sync", false, {}, [] (bool on, int) { return on ? "Synced" : "Free"; },
                                      [] (const juce::String&) { return false; });

    EXPECT_EQ (parameter.getValueForText ("synced"), 1.0f);
    EXPECT_EQ (parameter.getValueForText (" FREE "), 0.0f);
}

TEST (ProcessorParameterFloat, ATextThatNamesNoValueKeepsTheValue)
{
    ProcessorParameterFloat parameter ("Level", "Level", { 0.0f, 10.0f }, 5.0f, {}, {},
                                       [] (const juce::String& text) { return text == "?" ? std::nanf ("") : text.getFloatValue(); });

    // The parser's NaN means the text names no value, and the result is the current position, 5 of
    // 10.
    EXPECT_EQ (parameter.getValueForText ("?"), 0.5f);
    EXPECT_EQ (parameter.getPlainValueForText ("25"), 25.0f); // before the range clamps it
    EXPECT_EQ (parameter.getValueForText ("25"), 1.0f);
}

TEST (ProcessorParameters, TypedTextThatIsNoFiniteNumberKeepsTheValue)
{
    ProcessorParameterFloat parameter ("Cutoff", "Cutoff", { 0.0f, 10.0f }, 5.0f, {}, {}, {});
    // Moves the value off its default of 0.5, so the loop can tell keeping the current value from
    // falling back to the default.
    parameter.setValue (0.3f);

    // 1e309 is beyond the range of a double and overflows to infinity, so it must be refused like
    // the spelled-out forms rather than clamp to the top of the range.
    for (const auto* typed : { "nan", "inf", "-inf", "1e309", "-1e309", "Infinity" })
    {
        const auto normalised = parameter.getValueForText (typed);
        EXPECT_TRUE (std::isfinite (normalised)) << typed;
        EXPECT_FLOAT_EQ (normalised, parameter.getValue()) << typed;
    }

    EXPECT_FLOAT_EQ (parameter.getValueForText ("7"), 0.7f); // a number still reads
}
