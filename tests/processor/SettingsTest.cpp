/*
 * Checks the two settings holders, InstanceSettings and UserSettings, and copyTreeProperties,
 * which fills a settings tree from a stored one. The tests follow the life of a value: it starts
 * as a default under a fixed key, may be overwritten from a stored tree or by setProperty, and is
 * then put right by validate. setProperty keeps a bad value as it is, so the repair tests call
 * validate before they read anything back.
 */
#include "processor/InstanceSettings.h"
#include "processor/SettingsTree.h"
#include "processor/UserSettings.h"

#include <gtest/gtest.h>

TEST (InstanceSettings, HoldsEveryKeyWithItsDefaultInOrder)
{
    osmira::InstanceSettings settings;
    const auto& tree = settings.getTree();

    const juce::StringArray expectedKeys { "isBrowserVisible", "lfoSampleAndHoldVisible", "referenceToneTuning", "performanceView",
                                           "velocityTab", "aftertouchTab", "keyboardSideTab", "soloedLayer", "pitchBendLock",
                                           "lockFx1", "lockFx2", "lockFx3", "lockFx4", "selectedXmodParamId", "pressureRise",
                                           "pressureFall", "enableMpe", "reverbPreset", "layerAEdited", "layerBEdited" };
    EXPECT_EQ (tree.getType().toString(), "instanceSettings");
    // Stops the test on a size mismatch, since the loop below indexes both lists with the same i.
    ASSERT_EQ (tree.getNumProperties(), expectedKeys.size());
    for (int i = 0; i < expectedKeys.size(); ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), expectedKeys[i]);

    // The type is checked apart from the value because an int 440 would also pass the comparison
    // after the cast.
    EXPECT_TRUE (tree["referenceToneTuning"].isDouble());
    EXPECT_DOUBLE_EQ ((double) tree["referenceToneTuning"], 440.0);
    EXPECT_EQ (tree["selectedXmodParamId"].toString(), "Osc1Freq");
    // The default is a float widened to double, about 0.0099999998, so comparing it with the
    // double literal 0.01 would fail.
    EXPECT_DOUBLE_EQ ((double) tree["pressureRise"], (double) 0.01f);
    EXPECT_FALSE ((bool) tree["enableMpe"]);
}

TEST (UserSettings, HoldsTheSevenKeysWithTheirDefaults)
{
    osmira::UserSettings settings;
    const auto& tree = settings.getTree();

    EXPECT_EQ (tree.getType().toString(), "userSettings");
    ASSERT_EQ (tree.getNumProperties(), 7);
    EXPECT_EQ ((int) tree["ptbFontSize"], 1);
    EXPECT_EQ ((int) tree["TimeoutLength"], 1);
    EXPECT_TRUE ((bool) tree["extendedMode"]);
    EXPECT_DOUBLE_EQ ((double) tree["scaleFactor"], 0.5);
    EXPECT_FALSE ((bool) tree["enableMpeByDefault"]);
    EXPECT_FALSE ((bool) tree["voiceAllocationMode"]);
    EXPECT_EQ ((int) tree["activeMidiChannel"], 0);
}

TEST (SettingsTree, CopyTakesOnlyKnownKeysAndKeepsMissingOnes)
{
    osmira::UserSettings settings;
    juce::ValueTree stored ("props");
    // The values sit one level down, in a child whose type matches that of the destination tree.
    // The copy takes scaleFactor from it, drops unknownKey and leaves ptbFontSize at 1 because the
    // child has no such key.
    stored.appendChild (juce::ValueTree ("userSettings", { { "scaleFactor", 0.75 }, { "unknownKey", 5 } }), nullptr);

    osmira::copyTreeProperties (settings.getTree(), stored);

    EXPECT_DOUBLE_EQ ((double) settings.getProperty ("scaleFactor"), 0.75);
    EXPECT_FALSE (settings.getTree().hasProperty ("unknownKey"));
    EXPECT_EQ (settings.getTree().getNumProperties(), 7);
    EXPECT_EQ ((int) settings.getProperty ("ptbFontSize"), 1);

    // An invalid tree, such as read gives when there is no file, changes nothing: scaleFactor
    // stays at the copied 0.75 and does not fall back to its default of 0.5.
    osmira::copyTreeProperties (settings.getTree(), juce::ValueTree());
    EXPECT_DOUBLE_EQ ((double) settings.getProperty ("scaleFactor"), 0.75);
}

// Restored values (from XML they arrive as text) are brought back into range or take the default.
TEST (InstanceSettings, ValidationRepairsRestoredValues)
{
    struct Case
    {
        const char* key;
        juce::var restored;
        juce::var expected;
    };
    // Numbers out of range are not clamped to the nearest limit: a tuning of 1.0e6 gives 440, and
    // a soloedLayer of 5 gives 0. A fraction is not rounded either, so 1.5 for reverbPreset gives
    // 0, while numeric text such as "4" is accepted.
    const Case cases[] = {
        { "soloedLayer", 5, 0 },          { "soloedLayer", "2", 2 },      { "soloedLayer", -1, 0 },
        { "reverbPreset", 99, 0 },        { "reverbPreset", "4", 4 },     { "reverbPreset", 1.5, 0 },
        { "referenceToneTuning", "nan", 440.0 }, { "referenceToneTuning", 0.0, 440.0 },
        { "referenceToneTuning", "442", 442.0 }, { "referenceToneTuning", 1.0e6, 440.0 },
        { "enableMpe", "1", true },       { "enableMpe", "maybe", false }, { "lockFx2", "true", true },
        { "velocityTab", "abc", 0 },      { "velocityTab", "3", 3 },
    };

    for (const auto& c : cases)
    {
        // A new object for each case keeps one case's restored value from reaching the next.
        osmira::InstanceSettings settings;
        settings.setProperty (c.key, c.restored);
        settings.validate();
        EXPECT_EQ (settings.getProperty (c.key), c.expected) << c.key << " = " << c.restored.toString();
    }
}

TEST (InstanceSettings, SelectedXmodTargetMustBeCrossModulated)
{
    osmira::InstanceSettings settings;
    // validate takes this test from the caller to decide which parameter ids may be selected.
    const auto isXmod = [] (const juce::String& id) { return id == "Osc1Freq" || id == "FilterCutoff"; };

    // An accepted id that differs from the default shows that validate keeps good values; with
    // Osc1Freq here, a validate that reset the key each time would pass too.
    settings.setProperty ("selectedXmodParamId", "FilterCutoff");
    settings.validate (isXmod);
    EXPECT_EQ (settings.getProperty ("selectedXmodParamId").toString(), "FilterCutoff");

    settings.setProperty ("selectedXmodParamId", "MasterVolume");
    settings.validate (isXmod);
    EXPECT_EQ (settings.getProperty ("selectedXmodParamId").toString(), "Osc1Freq");
}

TEST (UserSettings, ValidationRepairsStoredValues)
{
    osmira::UserSettings settings;
    settings.setProperty ("scaleFactor", 0);
    settings.setProperty ("ptbFontSize", "huge");
    settings.setProperty ("activeMidiChannel", 17);
    // The default of extendedMode is true, so the false expected below can only come from reading
    // the text "0", not from a fallback. The three values above it do fall back: 0 to 0.5, "huge"
    // to 1 and 17 to 0.
    settings.setProperty ("extendedMode", "0");
    settings.validate();

    EXPECT_DOUBLE_EQ ((double) settings.getProperty ("scaleFactor"), 0.5);
    EXPECT_EQ ((int) settings.getProperty ("ptbFontSize"), 1);
    EXPECT_EQ ((int) settings.getProperty ("activeMidiChannel"), 0);
    EXPECT_EQ (settings.getProperty ("extendedMode"), juce::var (false));
}
