/*
 * Pins the exact text of parameter ids, setting keys and destination lists, so that a respelling
 * or a reordering fails here. Some expected texts are irregular and must stay so. Ids built from
 * parts are checked by joining the parts and comparing the result with the full text.
 */
#include "parameters/Identifiers.h"

#include <gtest/gtest.h>

namespace ids = osmira::ids;

TEST (Identifiers, StoredSpellingsAreKeptIncludingTheIrregularOnes)
{
    EXPECT_EQ (ids::VDAmFilterCutoff, "VDAmFilterCutoff");
    EXPECT_EQ (ids::ChorusDpth, "ChorusDpth");
    EXPECT_EQ (ids::DelayModDpth, "DelayModDpth");
    EXPECT_EQ (ids::ReverbModDpth, "ReverbModDpth");
    EXPECT_EQ (ids::keys::TimeoutLength.toString(), "TimeoutLength");
    // Identifier comparison is case-sensitive, so a key that differs just in its first letter is a
    // different key.
    EXPECT_NE (ids::keys::TimeoutLength, juce::Identifier ("timeoutLength"));
}

TEST (Identifiers, SettingKeysAndParameterIdsOfTheSameWordStayDistinct)
{
    EXPECT_NE (ids::keys::pressureRise.toString(), ids::PressureRise);
    EXPECT_NE (ids::keys::pressureFall.toString(), ids::PressureFall);
}

TEST (Identifiers, CrossModSuffixesOfBothScopesShareTextsButFormDistinctIds)
{
    EXPECT_EQ (ids::xlfo::Sync, ids::xadsr::Sync);
    EXPECT_EQ (ids::xlfo::Amnt, ids::xadsr::Amnt);
    // A cross-modulation id is base, scope, then suffix. The suffix is the same text in both
    // scopes, so the scope in the middle is all that separates the two ids.
    EXPECT_EQ (ids::Osc2Freq + ids::Xlfo + ids::xlfo::Amnt, "Osc2FreqXlfoAmnt");
    EXPECT_EQ (ids::Osc2Freq + ids::Xadsr + ids::xadsr::Amnt, "Osc2FreqXadsrAmnt");
}

TEST (Identifiers, DestinationListsFollowTheNameListOrder)
{
    const juce::StringArray velocity { "VDAmFilterCutoff", "VDAAmp", "VDAFilterEnvAmount", "VDAOsc1Level",
                                       "VDAOsc2Level", "VDANoiseLevel", "VDAFilterResonance" };
    const juce::StringArray release { "RDAFilterCutoff", "RDAAmpEnvRelease", "RDAFilterEnvAmount", "RDAOsc1Level",
                                      "RDAOsc2Level", "RDANoiseLevel", "RDAFilterResonance" };
    const juce::StringArray aftertouch { "ADAFilterCutoff", "ADALfo", "ADAPolyModFiltEnv", "ADAPolyModOsc2", "ADALfoFreq",
                                         "ADASourceMix", "ADAOsc1PulseWidth", "ADAOsc2PulseWidth", "ADAFilterResonance" };
    const juce::StringArray pressure { "PDAFilterCutoff", "PDAAmp", "PDAFilterEnvAmount", "PDAOsc1Level",
                                       "PDAOsc2Level", "PDANoiseLevel", "PDAFilterResonance" };
    // StringArray equality compares element by element, so the same names in another order fail
    // too.
    EXPECT_EQ (ids::velocityDestinationIds, velocity);
    EXPECT_EQ (ids::releaseVelocityDestinationIds, release);
    EXPECT_EQ (ids::aftertouchDestinationIds, aftertouch);
    EXPECT_EQ (ids::pressureDestinationIds, pressure);
}

TEST (Identifiers, SeparatorAndMapExtension)
{
    EXPECT_EQ (ids::internalGroupSeparator, " > ");
    EXPECT_EQ (ids::controllerMapFileExtension, ".hvcc");
}
