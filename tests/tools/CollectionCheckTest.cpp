// The rules of the factory collection, applied to made-up figures: each fault names the patch and
// its figure; effects may sit lower; a collection too small or a category too thin fails too.

#include "CollectionCheck.h"

#include <gtest/gtest.h>

namespace
{
using osmira::factorycheck::AuditionPhrase;
using osmira::factorycheck::CollectionCheck;
using osmira::factorycheck::PatchFigures;

// Fills in a patch that breaks none of the collection's rules, so a test that changes one figure
// can put any fault down to that change. Figures not set here keep their defaults, which must pass
// as well. The loudness is a parameter because the collection's median, and so the allowed range,
// is built from it.
PatchFigures goodPatch (const juce::String& name, const juce::String& category, double loudness)
{
    PatchFigures figures;
    figures.name = name;
    figures.category = category;
    figures.loudness = loudness;
    figures.peakDb = -6.0;
    figures.centroidHz = 500.0;
    figures.tailSeconds = 1.0;
    // The promise is twice the measured tail, so the tail rule stays quiet until a case lengthens
    // the tail or shortens the promise.
    figures.promisedTailSeconds = 2.0;
    figures.tailEnded = true;
    // A bass must hold at least 20 % below 120 Hz. The 5 % given to the other categories would
    // fail as a bass, so the good collection also shows that the rule leaves them alone.
    figures.shareBelow120Hz = category == "Bass" ? 0.5 : 0.05;
    return figures;
}

/** The faults found are exactly the expected ones (a line each), or none when it is empty. */
void expectFaults (const juce::StringArray& faults, const char* expected)
{
    // The whole list is compared, order included, so an unexpected extra fault fails the test too.
    // A case with two faults joins them with a line break, in the order findFaults reports them.
    if (juce::String (expected).isEmpty())
        EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("\n");
    else
        EXPECT_EQ (faults, juce::StringArray::fromLines (expected));
}

/** A table entry named P. */
FactoryPatchTable::Patch tableEntry (const juce::String& category, const juce::String& notes, double tail, const juce::StringArray& types)
{
    // The phrase, transposition and settings stay at their defaults; tests that need them set them
    // on the returned entry. The name P is the prefix of each expected table fault.
    FactoryPatchTable::Patch patch;
    patch.name = "P";
    patch.category = category;
    patch.notes = notes;
    patch.tailSeconds = tail;
    patch.types = types;
    return patch;
}

/** Eight good patches in every category, at -18 LUFS. */
std::vector<PatchFigures> goodCollection()
{
    std::vector<PatchFigures> figures;
    // The counts in later tests rest on this loop: eight categories of eight patches make 64,
    // exactly the smallest collection allowed. A new category in AuditionPhrase changes the 64 and
    // 57 expected below. The index that ends each name is what the thin-category test selects by.
    for (const auto& category : AuditionPhrase::getCategories())
        for (int i = 0; i < 8; ++i)
            figures.push_back (goodPatch (category + " " + juce::String (i), category, -18.0));
    return figures;
}
} // namespace

TEST (CollectionCheck, AGoodCollectionHasNoFault)
{
    const auto figures = goodCollection();
    // An exact comparison works because every loudness is -18.0, which a double holds exactly, so
    // neither picking nor averaging middle values can round it.
    EXPECT_EQ (CollectionCheck::getMedianLoudness (figures), -18.0);
    EXPECT_TRUE (CollectionCheck::findFaults (figures).isEmpty()) << CollectionCheck::findFaults (figures).joinIntoString ("\n");
}

TEST (CollectionCheck, EachFaultNamesThePatchAndItsFigure)
{
    struct Case
    {
        const char* category;
        // Receives a good patch of the case's category and alters it in place, so a case states
        // only what differs from a patch without faults.
        std::function<void (PatchFigures&)> change;
        const char* expected; // empty: no fault
    };

    // Many rules are tried on both sides of their limit. With the median at -18.0 the loudness
    // range is -21.0 to -15.0, so -15.1 passes and -14.8 fails; effects may go down to -30.0 but
    // no higher than the others. For C7 the difference between the two rates counts: -29.3 less
    // -51.7 is 22.4 dB and fails, -34.3 less -47.8 is 13.5 dB and passes, and with only one rate
    // measured there is no fault. Velocity limits apply only to a patch marked velocitySensitive.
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
          "Odd: velocity 120 is only 2.5 dB louder than 30, not 3 dB" },
        { "Keys", [] (auto& p) { p.velocitySensitive = true; p.velocityDifferenceDb = 6.0; p.velocityBrightness = 1.04; },
          "Odd: velocity 120 is only 1.04 times as bright as 30, not 1.1" },
        { "Keys", [] (auto& p) { p.velocitySensitive = false; p.velocityDifferenceDb = 0.5; p.velocityBrightness = 1.0; }, "" },
        { "Lead", [] (auto& p) { p.pitchChecked = true; p.pitchCents = 14.0; }, "" },
        { "Lead", [] (auto& p) { p.pitchChecked = true; p.pitchCents = -16.0; },
          "Odd: the held key sounds -16 cents from its pitch, more than 15 cents" },
        { "Bass", [] (auto& p) { p.pitchChecked = true; p.pitchCents = 390.0; }, "Odd: the held key sounds 390 cents from its pitch, more than 15 cents" },
        { "Pad", [] (auto& p) { p.pitchChecked = true; }, "Odd: no steady pitch in the held key" },
        { "Effects", [] (auto& p) { p.pitchChecked = false; }, "" },
        { "Effects", [] (auto& p) { p.shortHitTailSeconds = 2.56; p.promisedTailSeconds = 1.5; },
          "Odd: tail after a short hit 2.56 s to -60 dB, the table promises 1.50 s" },
        { "Effects", [] (auto& p) { p.shortHitTailEnded = false; p.shortHitTailSeconds = 2.0; },
          "Odd: tail after a short hit longer than 2.00 s to -60 dB, the table promises 2.00 s" },
        { "Bass", [] (auto& p) { p.subsonicPeakDb = -24.5; }, "" },
        { "Keys", [] (auto& p) { p.keySubsonicPeakDb = -24.5; }, "Odd: peak -24.5 dBFS below 20 Hz on the single key, above -40 dBFS" },
        { "Keys", [] (auto& p) { p.keySubsonicPeakDb = -40.5; }, "" },
        { "Keys", [] (auto& p) { p.betweenHarmonicsDb = -34.3; p.betweenHarmonicsDoubleRateDb = -47.8; }, "" },
        { "Keys", [] (auto& p) { p.betweenHarmonicsDb = -29.3; p.betweenHarmonicsDoubleRateDb = -51.7; },
          "Odd: C7 holds 22.4 dB more power between its partials at 48 kHz than at 96 kHz, more than 15 dB" },
        { "Keys", [] (auto& p) { p.betweenHarmonicsDb = -29.3; }, "" },
        { "Bass", [] (auto& p) { p.pitchChecked = true; p.pitchCents = 4.0; p.lowPitchCents = 14.9; }, "" },
        { "Bass", [] (auto& p) { p.pitchChecked = true; p.pitchCents = 4.0; p.lowPitchCents = 20.0; },
          "Odd: the held key an octave lower sounds 20 cents from its pitch, more than 15 cents" },
        { "Keys", [] (auto& p) { p.betweenHarmonicsDb = -29.3; p.betweenHarmonicsDoubleRateDb = -51.7; p.pitchChecked = true; p.pitchCents = -16.0; },
          "Odd: C7 holds 22.4 dB more power between its partials at 48 kHz than at 96 kHz, more than 15 dB\n"
          "Odd: the held key sounds -16 cents from its pitch, more than 15 cents" },
        { "Effects", [] (auto& p) { p.keyUpPitchMove = 2.9; }, "" },
        { "Effects", [] (auto& p) { p.keyUpPitchMove = 21.9; },
          "Odd: the pitch moves 21.9 semitones within 10 ms around the short hit's key-up, more than 3" },
        { "Bass", [] (auto& p) { p.strikeClickDb = 9.5; }, "" },
        { "Bass", [] (auto& p) { p.strikeClickDb = 55.0; },
          "Odd: the key struck again softer while it sounds clicks: 55.0 dB above 2 kHz over the sound's own, more than 10 dB" },
    };

    for (const auto& item : cases)
    {
        // Each case gets a fresh collection, so odd patches do not pile up. The 64 good ones hold
        // the median at -18.0 whatever the odd one's loudness, which keeps the range in the
        // expected texts fixed.
        auto figures = goodCollection();
        auto odd = goodPatch ("Odd", item.category, -18.0);
        item.change (odd);
        figures.push_back (odd);

        SCOPED_TRACE (item.expected);
        expectFaults (CollectionCheck::findFaults (figures), item.expected);
    }
}

TEST (CollectionCheck, WatchesTheSubsonicPeak)
{
    auto figures = goodCollection();
    // One peak lies above the -40 dBFS limit and one just below it, so only the first may be
    // listed.
    figures[0].subsonicPeakDb = -24.5;
    figures[1].subsonicPeakDb = -40.5;

    EXPECT_EQ (CollectionCheck::findWatchedFigures (figures),
               juce::StringArray (figures[0].name + ": peak -24.5 dBFS below 20 Hz in the phrase, above -40 dBFS"));
    // A subsonic peak in the phrase is reported for watching but is not a fault, unlike the same
    // -24.5 dBFS on the single key, which fails in the cases above.
    EXPECT_TRUE (CollectionCheck::findFaults (figures).isEmpty());
}

TEST (CollectionCheck, ASmallCollectionOrAThinCategoryFails)
{
    auto figures = goodCollection();
    // Only "Strings 0" survives of the eight Strings patches, so seven go and 57 remain. That
    // breaks the collection's minimum and the category's minimum at once.
    figures.erase (std::remove_if (figures.begin(), figures.end(), [] (const PatchFigures& p) { return p.category == "Strings" && ! p.name.endsWith ("0"); }),
                   figures.end());

    const auto faults = CollectionCheck::findFaults (figures);
    // Looks for each message by itself, so the order of the faults does not matter here.
    EXPECT_TRUE (faults.contains ("the collection holds 57 patches, fewer than 64")) << faults.joinIntoString ("\n");
    EXPECT_TRUE (faults.contains ("the category Strings holds 1 patches, fewer than 6")) << faults.joinIntoString ("\n");
}

TEST (CollectionCheck, TheTableGivesEachPatchAPhraseATailAndSaysWhenItRingsLong)
{
    struct Case
    {
        const char* category;
        // When not empty, this takes the place of the category in the search for a phrase.
        const char* phrase;
        double tail;
        const char* notes;
        const char* expected; // empty: no fault
    };

    // A tail of 3 s needs no remark, while one of 9 s must be mentioned in the notes; "about eight
    // seconds" is accepted for 9.0, so the wording need not match the table's figure. Drums has no
    // phrase of its own and passes by borrowing that of Keys, whereas Keys fails once it names the
    // unknown Choir.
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
        // The Velocity tag keeps the velocity rule from adding a second fault to the Keys case.
        auto patch = tableEntry (item.category, item.notes, item.tail, { "Velocity" });
        patch.phrase = item.phrase;
        expectFaults (CollectionCheck::findTableFaults (patch), item.expected);
    }
}

TEST (CollectionCheck, APlayedPatchAnswersVelocityOrSaysWhyAndStatesItsTransposition)
{
    struct Case
    {
        const char* category;
        juce::StringArray types;
        double transpose;
        const char* notes;
        const char* expected; // empty: no fault
    };

    // Bass and Keys need either the tag or notes that mention velocity, while Pad and Effects pass
    // with neither. A transposition must be put into words: 12 semitones as an octave, 7 as "seven
    // semitones".
    const Case cases[] {
        { "Bass", { "Mono", "Velocity" }, 0.0, "A bass.", "" },
        { "Bass", { "Mono" }, 0.0, "A bass.", "P: a bass patch that is not tagged \"Velocity\" and whose notes do not say why it ignores velocity" },
        { "Keys", { "Organ" }, 0.0, "An organ: every key speaks at one level whatever its velocity.", "" },
        { "Pad", { "Poly" }, 0.0, "A pad.", "" },
        { "Effects", { "Hit" }, 0.0, "A hit.", "" },
        { "Lead", { "Velocity" }, 12.0, "A triangle an octave above the key.", "" },
        { "Lead", { "Velocity" }, 12.0, "A triangle.", "P: sounds 12 semitones from the key but its notes do not say so (no \"octave\")" },
        { "Lead", { "Velocity" }, 7.0, "A saw seven semitones above the key.", "" },
    };

    for (const auto& item : cases)
    {
        // A tail of 1 s stays clear of the rules on missing and long tails, leaving only velocity
        // and transposition to cause a fault.
        auto patch = tableEntry (item.category, item.notes, 1.0, item.types);
        patch.transpose = item.transpose;
        // The notes label the case because the expected text is empty for most of them.
        SCOPED_TRACE (item.notes);
        expectFaults (CollectionCheck::findTableFaults (patch), item.expected);
    }
}

TEST (CollectionCheck, OnlyAKeyPlayedAsOnePitchIsHeldToIt)
{
    FactoryPatchTable::Patch lead;
    lead.category = "Lead";
    EXPECT_TRUE (CollectionCheck::playsKeyAsOnePitch (lead));

    auto arpeggiated = lead;
    // A single enabled arpeggiator or chord setting is enough to change both answers, since one
    // key then no longer means one note.
    arpeggiated.settings = { { "L2ArpEnable", "On" } };
    EXPECT_FALSE (CollectionCheck::playsKeyAsOnePitch (arpeggiated));

    auto chord = lead;
    chord.settings = { { "L1ChordsEnable", "On" } };
    EXPECT_FALSE (CollectionCheck::playsKeyAsOnePitch (chord));

    auto effect = lead;
    effect.category = "Effects";
    EXPECT_FALSE (CollectionCheck::playsKeyAsOnePitch (effect));

    // The two questions part ways for an effect: it is not held to its key's pitch, yet it
    // generates no notes of its own.
    EXPECT_FALSE (CollectionCheck::generatesNotes (lead));
    EXPECT_FALSE (CollectionCheck::generatesNotes (effect)) << "its pitch is still followed through a key-up";
    EXPECT_TRUE (CollectionCheck::generatesNotes (arpeggiated));
    EXPECT_TRUE (CollectionCheck::generatesNotes (chord));

    // Key 69 is 440 Hz and each 12 keys double the frequency, so key 72 gives 440 times 2^(3/12),
    // or 523.2511 Hz. The second call adds a transposition of 12 to key 60.
    EXPECT_NEAR (CollectionCheck::toHertz (69.0), 440.0, 1.0e-9);
    EXPECT_NEAR (CollectionCheck::toHertz (60.0 + 12.0), 523.2511, 1.0e-3);
}

TEST (CollectionCheck, TheReportListsEveryPatchWithTheSpread)
{
    auto figures = goodCollection();
    // Two outliers leave the median at -18.0, as the other 62 patches still surround the middle.
    // The spread is the loudest less the quietest: -16.5 less -20.0 is 3.5 LU.
    figures.front().loudness = -20.0;
    figures.back().loudness = -16.5;

    const auto report = CollectionCheck::formatReport (figures);
    for (const auto& patch : figures)
        EXPECT_TRUE (report.contains ("| " + patch.name + " | " + patch.category + " |")) << patch.name;
    EXPECT_TRUE (report.contains ("64 patches; loudness median -18.0 LUFS, spread 3.5 LU (-20.0 to -16.5)")) << report;
}
