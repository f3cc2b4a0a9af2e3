/*
 * Checks how parameter names are cut to the length a host asks for. Shortening goes in stages and
 * stops at the first one that fits, and the result must stay within the limit and keep the end of
 * the name. The last test applies this to a complete model, where no two names may become equal.
 */
#include "HV_Shared_Lib/parameters/ParameterNameShortener.h"
#include "HV_Shared_Lib/parameters/ProcessorParameterFloat.h"
#include "ParameterModelFixture.h"

#include <gtest/gtest.h>

#include <set>

using halvane::ParameterNameShortener;

TEST (ParameterNameShortener, ShortensOnlyAsFarAsTheLimitNeeds)
{
    struct Case
    {
        const char* name;
        int limit;
        const char* shortened;
    };

    // The full XLFO name has 40 characters and passes unchanged at 40. Without "Layer" it has 34,
    // enough for 38 but not for 32. Abbreviating "Filter" alone would then reach 32, yet all
    // listed words are shortened together, giving 24.
    const Case cases[] = {
        { "Master Volume", 32, "Master Volume" },
        { "Layer A Filter Envelope Amount XLFO Rate", 40, "Layer A Filter Envelope Amount XLFO Rate" },
        // The layer's word goes first, then the listed words are abbreviated, then the spaces.
        { "Layer A Filter Envelope Amount XLFO Rate", 38, "A Filter Envelope Amount XLFO Rate" },
        { "Layer B Filter Envelope Amount XLFO Rate", 32, "B Filt Env Amt XLFO Rate" },
        { "Layer A Poly-Mod Filt Env Amount XADSR Release Curve", 32, "A PM Filt Env Amt XADSR Rel Crv" },
        { "Layer A Modulation Aftertouch/Timbre Poly-Mod Filt Env Amount", 32, "A Mod AT/Timbre PM Filt Env Amt" },
        { "Layer A Poly-Mod Filt Env Amount XADSR Release Curve", 26, "APMFiltEnvAmtXADSRRelCrv" },
        // Last resort: the first word and the words at the end stay, the middle goes.
        { "Layer A Poly-Mod Filt Env Amount XADSR Release Curve", 8, "ARelCrv" },
        { "Layer A Poly-Mod Filt Env Amount XADSR Release Curve", 14, "AXADSRRelCrv" },
        { "Master Volume", 8, "MasteVol" },
        { "Portamento/Glissando", 8, "Port/Gli" },
        { "Anything", 0, "" },
    };

    // At limit 14 the kept words make 12 characters, and adding "Amt" would make 15. At 8
    // "MasterVol" is one too long, so the first word loses a letter and the last stays whole.
    for (const auto& c : cases)
        EXPECT_EQ (ParameterNameShortener::shorten (c.name, c.limit), juce::String (c.shortened)) << c.name << " within " << c.limit;
}

TEST (ParameterNameShortener, NeverExceedsTheLimit)
{
    const juce::String name = "Layer B Modulation Release Velocity Filter Envelope Amount";

    // Runs from 1 to one past the full length, so the untouched name is covered too. Below 3 not
    // even "Amt" fits, so there the text must merely be non-empty.
    for (int limit = 1; limit <= name.length() + 1; ++limit)
    {
        const auto shortened = ParameterNameShortener::shorten (name, limit);
        EXPECT_LE (shortened.length(), limit);
        EXPECT_TRUE (shortened.isNotEmpty()) << limit;
        // The distinguishing end is never cut.
        if (limit >= 3)
            EXPECT_TRUE (shortened.endsWith ("Amt") || shortened.endsWith ("Amount")) << shortened;
    }
}

TEST (ParameterNameShortener, TheInstrumentsParametersStayApartAtTheLengthsHostsAsk)
{
    osmira::test::ParameterModel model;
    const auto& parameters = model.processor.getParameters();
    // An empty or tiny list would let the uniqueness check pass without testing much.
    ASSERT_GT (parameters.size(), 2000);

    // VST2 hosts read 32 characters through JUCE's wrapper, VST3 hosts 128.
    for (const int limit : { 32, 128 })
    {
        // A new set for each limit, because a short name is the same at both and would count as a
        // duplicate.
        std::set<juce::String> seen;
        for (const auto* parameter : parameters)
        {
            const auto name = parameter->getName (limit);
            EXPECT_LE (name.length(), limit) << name;
            EXPECT_TRUE (seen.insert (name).second) << "\"" << name << "\" is shared at " << limit << " characters";
        }
    }

    // Within 128 characters every name is whole.
    halvane::ProcessorParameterFloat longest ("L1X", "Layer A Modulation Aftertouch/Timbre Poly-Mod Filt Env Amount", { 0.0f, 1.0f }, 0.0f, {}, {}, {});
    // The name has 61 characters. getName must give the same 32-character result as shorten does
    // in the table above.
    EXPECT_EQ (longest.getName (128), "Layer A Modulation Aftertouch/Timbre Poly-Mod Filt Env Amount");
    EXPECT_EQ (longest.getName (32), "A Mod AT/Timbre PM Filt Env Amt");
}
