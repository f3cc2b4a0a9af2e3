// The rules of the factory collection, applied to made-up figures: each fault names the patch and
// its figure; effects may sit lower; a collection too small or a category too thin fails too.

#include "CollectionCheck.h"

#include <gtest/gtest.h>

namespace
{
using osmira::factorycheck::AuditionPhrase;
using osmira::factorycheck::CollectionCheck;
using osmira::factorycheck::PatchFigures;

PatchFigures goodPatch (const juce::String& name, const juce::String& category, double loudness)
{
    PatchFigures figures;
    figures.name = name;
    figures.category = category;
    figures.loudness = loudness;
    figures.peakDb = -6.0;
    figures.centroidHz = 500.0;
    figures.tailSeconds = 1.0;
    figures.promisedTailSeconds = 2.0;
    figures.tailEnded = true;
    figures.shareBelow120Hz = category == "Bass" ? 0.5 : 0.05;
    return figures;
}

/** Eight good patches in every category, at -18 LUFS. */
std::vector<PatchFigures> goodCollection()
{
    std::vector<PatchFigures> figures;
    for (const auto& category : AuditionPhrase::getCategories())
        for (int i = 0; i < 8; ++i)
            figures.push_back (goodPatch (category + " " + juce::String (i), category, -18.0));
    return figures;
}
} // namespace

TEST (CollectionCheck, AGoodCollectionHasNoFault)
{
    const auto figures = goodCollection();
    EXPECT_EQ (CollectionCheck::getMedianLoudness (figures), -18.0);
    EXPECT_TRUE (CollectionCheck::findFaults (figures).isEmpty()) << CollectionCheck::findFaults (figures).joinIntoString ("\n");
}

TEST (CollectionCheck, EachFaultNamesThePatchAndItsFigure)
{
    struct Case
    {
        const char* category;
        std::function<void (PatchFigures&)> change;
        const char* expected; // empty: no fault
    };

    const Case cases[] {
        { "Lead", [] (auto& p) { p.loudness = -14.8; }, "Odd: loudness -14.8 LUFS lies outside -21.0 .. -15.0 (median -18.0)" },
        { "Lead", [] (auto& p) { p.loudness = -21.2; }, "Odd: loudness -21.2 LUFS lies outside -21.0 .. -15.0 (median -18.0)" },
        { "Lead", [] (auto& p) { p.loudness = -15.1; }, "" },
        { "Effects", [] (auto& p) { p.loudness = -29.0; }, "" },
        { "Effects", [] (auto& p) { p.loudness = -30.5; }, "Odd: loudness -30.5 LUFS lies outside -30.0 .. -15.0 (median -18.0)" },
        { "Effects", [] (auto& p) { p.loudness = -14.0; }, "Odd: loudness -14.0 LUFS lies outside -30.0 .. -15.0 (median -18.0)" },
        { "Pad", [] (auto& p) { p.loudness.reset(); }, "Odd: silent (no block passes the loudness gates)" },
        { "Pad", [] (auto& p) { p.peakDb = -0.5; }, "Odd: peak -0.50 dBFS, not below -1 dBFS" },
        { "Bass", [] (auto& p) { p.dcOffset = 0.011; }, "Odd: DC offset 0.0110, above 0.002" },
        { "Bass", [] (auto& p) { p.shareBelow20Hz = 0.16; }, "Odd: 16.0 % of the power below 20 Hz, above 2 %" },
        { "Bass", [] (auto& p) { p.shareBelow120Hz = 0.005; }, "Odd: only 0.5 % of the power below 120 Hz, a bass holds at least 20 %" },
        { "Lead", [] (auto& p) { p.shareBelow120Hz = 0.005; }, "" },
        { "Pad", [] (auto& p) { p.tailSeconds = 2.4; }, "Odd: tail 2.40 s to -60 dB, the table promises 2.00 s" },
        { "Pad", [] (auto& p) { p.tailEnded = false; p.tailSeconds = 2.5; }, "Odd: tail longer than 2.50 s to -60 dB, the table promises 2.00 s" },
        { "Bass", [] (auto& p) { p.noteOffStepDb = 32.0; p.noteOffStepWhere = "above 5 kHz at 0.45 s"; },
          "Odd: the level falls 32.0 dB within 5 ms of a key's release (above 5 kHz at 0.45 s), more than 12 dB" },
        { "Keys", [] (auto& p) { p.velocitySensitive = true; p.velocityDifferenceDb = 2.5; p.velocityBrightness = 1.5; },
          "Odd: velocity 1.0 is only 2.5 dB louder than 0.25, not 3 dB" },
        { "Keys", [] (auto& p) { p.velocitySensitive = true; p.velocityDifferenceDb = 6.0; p.velocityBrightness = 1.04; },
          "Odd: velocity 1.0 is only 1.04 times as bright as 0.25, not 1.1" },
        { "Keys", [] (auto& p) { p.velocitySensitive = false; p.velocityDifferenceDb = 0.5; p.velocityBrightness = 1.0; }, "" },
    };

    for (const auto& item : cases)
    {
        auto figures = goodCollection();
        auto odd = goodPatch ("Odd", item.category, -18.0);
        item.change (odd);
        figures.push_back (odd);

        const auto faults = CollectionCheck::findFaults (figures);
        SCOPED_TRACE (item.expected);
        if (juce::String (item.expected).isEmpty())
            EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("\n");
        else
            EXPECT_EQ (faults, juce::StringArray (item.expected));
    }
}

TEST (CollectionCheck, ASmallCollectionOrAThinCategoryFails)
{
    auto figures = goodCollection();
    figures.erase (std::remove_if (figures.begin(), figures.end(), [] (const PatchFigures& p) { return p.category == "Strings" && ! p.name.endsWith ("0"); }),
                   figures.end());

    const auto faults = CollectionCheck::findFaults (figures);
    EXPECT_TRUE (faults.contains ("the collection holds 57 patches, fewer than 64")) << faults.joinIntoString ("\n");
    EXPECT_TRUE (faults.contains ("the category Strings holds 1 patches, fewer than 6")) << faults.joinIntoString ("\n");
}

TEST (CollectionCheck, TheTableGivesEachPatchAPhraseATailAndSaysWhenItRingsLong)
{
    struct Case
    {
        const char* category;
        const char* phrase;
        double tail;
        const char* notes;
        const char* expected; // empty: no fault
    };

    const Case cases[] {
        { "Pad", "", 3.0, "A pad.", "" },
        { "Pad", "", 9.0, "A pad whose tail lasts about eight seconds.", "" },
        { "Pad", "", 9.0, "A pad.", "P: rings for up to 9.0 s but its notes do not say how long" },
        { "Pad", "", 0.0, "A pad.", "P: the table gives no tail time (\"tailSeconds\")" },
        { "Drums", "", 1.0, "A kit.", "P: no phrase for the category \"Drums\"" },
        { "Drums", "Keys", 1.0, "Kit pieces played as keys.", "" },
        { "Keys", "Choir", 1.0, "Keys.", "P: no phrase for the category \"Choir\"" },
    };

    for (const auto& item : cases)
    {
        FactoryPatchTable::Patch patch;
        patch.name = "P";
        patch.category = item.category;
        patch.phrase = item.phrase;
        patch.tailSeconds = item.tail;
        patch.notes = item.notes;

        const auto faults = CollectionCheck::findTableFaults (patch);
        if (juce::String (item.expected).isEmpty())
            EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("\n");
        else
            EXPECT_EQ (faults, juce::StringArray (item.expected));
    }
}

TEST (CollectionCheck, TheReportListsEveryPatchWithTheSpread)
{
    auto figures = goodCollection();
    figures.front().loudness = -20.0;
    figures.back().loudness = -16.5;

    const auto report = CollectionCheck::formatReport (figures);
    for (const auto& patch : figures)
        EXPECT_TRUE (report.contains ("| " + patch.name + " | " + patch.category + " |")) << patch.name;
    EXPECT_TRUE (report.contains ("64 patches; loudness median -18.0 LUFS, spread 3.5 LU (-20.0 to -16.5)")) << report;
}
