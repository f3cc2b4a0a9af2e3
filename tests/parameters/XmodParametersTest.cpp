/*
 * Checks the texts of the Xlfo and Xadsr sub-parameters through a parameter model, in both
 * directions. An id is a target name plus a suffix, and a layer number goes with it. How a time is
 * written depends on a Sync switch that is itself a parameter of the same target and layer, so the
 * switch has to be set before the text is asked for.
 */
#include "ParameterModelFixture.h"

#include <gtest/gtest.h>

using namespace osmira::test;

namespace
{
struct Case
{
    const char* suffix;   // appended to the target id
    float plainValue;
    bool synced;
    const char* text;
};

/** Sets the sibling Sync switch of an Xlfo or Xadsr sub-parameter. */
void setSync (ParameterModel& model, const juce::String& target, const juce::String& suffix, bool synced, int layer)
{
    // The suffix picks the switch: FilterCutoff with XadsrDec gives FilterCutoffXadsrSync, so the
    // Xlfo and Xadsr groups are synced separately.
    const auto syncId = target + (suffix.startsWith ("Xlfo") ? "XlfoSync" : "XadsrSync");
    model.set (syncId, synced ? 1.0f : 0.0f, layer);
}
} // namespace

// The texts at the ends of every time, level and amount sub-parameter, free and synced, on a per-voice
// target of layer B and on a master target.
TEST (XmodParameters, SubParameterTextsAtTheirEnds)
{
    ParameterModel model;
    const Case cases[] {
        { "XlfoRate", 0.0f, false, "0.008 s" },
        { "XlfoRate", 1.0f, false, "128.000 s" },
        { "XlfoRate", 0.4285938f, false, "0.500 s" },
        { "XlfoRate", 1.0f, true, "64/1" },
        { "XlfoRate", 0.0f, true, "1/256" },
        { "XlfoInt", 1.0f, false, "128.000 s" },
        { "XlfoInt", 0.0f, true, "0" },
        { "XlfoInt", 1.0f, true, "64/1" },
        { "XadsrDel", 0.0f, false, "0.000 s" },
        { "XadsrAtt", 1.0f, false, "128.000 s" },
        { "XadsrDec", 1.0f, true, "64/1" },
        { "XadsrRel", 0.0f, true, "0" },
        { "XadsrSus", 1.0f, false, "0.00 dB" },
        { "XadsrSus", 0.0f, false, "-INF dB" },
        { "XadsrSus", 0.5f, false, "-6.02 dB" },
        { "XadsrAmnt", -1.0f, false, "-100.00%" },
        { "XlfoAmnt", 1.0f, false, "100.00%" },
        { "XadsrVel", 0.5f, false, "50.00%" },
        { "XlfoShp", 7.0f, false, "Random Sine" },
        { "XlfoShp", 0.0f, false, "Sine" },
        { "XlfoRtrg", 1.0f, false, "On" },
    };

    for (const auto& [target, layer] : { std::pair<juce::String, int> { "FilterCutoff", 2 }, { "MasterVolume", 0 } })
    {
        for (const auto& c : cases)
        {
            // The rows share one model, so the switch is written for each of them, off as well as
            // on. Otherwise a synced row would leave a later free row showing note lengths.
            setSync (model, target, c.suffix, c.synced, layer);
            EXPECT_EQ (model.textAt (target + c.suffix, c.plainValue, layer), c.text)
                << target << c.suffix << " at " << c.plainValue << (c.synced ? " synced" : "");
        }
    }
}

TEST (XmodParameters, TypedTextSelectsTheValue)
{
    ParameterModel model;
    const auto plainOf = [&model] (const juce::String& id, const juce::String& text)
    {
        auto& parameter = model.get (id, 1);
        // getValueForText returns a normalised value, which is turned back to plain so that the
        // checks can use the parameter's own numbers, such as 7 for a shape.
        return parameter.convertFrom0to1 (parameter.getValueForText (text));
    };

    EXPECT_NEAR (plainOf ("FilterCutoffXlfoAmnt", "50"), 0.5f, 1.0e-6f);
    EXPECT_NEAR (plainOf ("FilterCutoffXadsrSus", "-6.02 dB"), 0.5f, 1.0e-3f);
    EXPECT_EQ (plainOf ("FilterCutoffXlfoShp", "Random Sine"), 7.0f);
    EXPECT_EQ (plainOf ("FilterCutoffXlfoShp", " random sine "), 7.0f); // the name in any case
    EXPECT_EQ (plainOf ("FilterCutoffXlfoShp", "Wobble"), 0.0f);        // not a name: the int snaps to Sine

    model.set ("FilterCutoffXlfoSync", 1.0f, 1);
    // getText expects a normalised value. Passing the plain one works for these times because
    // their plain range is already 0 to 1.
    EXPECT_EQ (model.get ("FilterCutoffXlfoRate", 1).getText (plainOf ("FilterCutoffXlfoRate", "1/4"), 0), "1/4");
    model.set ("FilterCutoffXadsrSync", 1.0f, 1);
    EXPECT_EQ (model.get ("FilterCutoffXadsrDec", 1).getText (plainOf ("FilterCutoffXadsrDec", "64/1"), 0), "64/1");
}
