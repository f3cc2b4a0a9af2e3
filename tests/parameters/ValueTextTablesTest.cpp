/*
 * Pins the fixed tables that name sync lengths, list choices and short forms. Sync lengths are
 * floats in beats that serve as lookup keys, so the lists of lengths and the name table must hold
 * exactly the same values. The choice lists are checked by size and by sample entries, because an
 * inserted or moved name would shift what an index means.
 */
#include "parameters/ValueTextTables.h"

#include <gtest/gtest.h>

namespace tables = osmira::tables;

TEST (ValueTextTables, SyncNoteNamesAreFoundByExactKeyOnly)
{
    EXPECT_EQ (tables::syncNoteNames.size(), 40u);
    // One beat is a quarter note, so a whole note is 4: 1/1T is 4 * 2 / 3 = 8/3, and 1/512T is 4 /
    // 512 * 2 / 3 = 1/192.
    EXPECT_EQ (tables::findSyncNoteName (1.0f), "1/4");
    EXPECT_EQ (tables::findSyncNoteName (0.0f), "0");
    EXPECT_EQ (tables::findSyncNoteName (1.0f / 3.0f), "1/8T");
    EXPECT_EQ (tables::findSyncNoteName (8.0f / 3.0f), "1/1T");
    EXPECT_EQ (tables::findSyncNoteName (1.0f / 192.0f), "1/512T");
    EXPECT_EQ (tables::findSyncNoteName (6.0f), "1 1/2");
    EXPECT_EQ (tables::findSyncNoteName (7.0f), "7/4");
    EXPECT_TRUE (tables::findSyncNoteName (0.2f).isEmpty());
    // A key that is slightly off gives an empty string rather than the nearest name.
    EXPECT_TRUE (tables::findSyncNoteName (1.0001f).isEmpty());
}

TEST (ValueTextTables, LfoAndDelaySyncListsRunInOppositeDirectionsAndAreAllNamed)
{
    const auto lfo = tables::getSyncNoteLengthsInBeats();
    const juce::StringArray lfoNames { "4/1", "2/1", "1/1", "1/2D", "1/1T", "1/2", "1/4D", "1/2T", "1/4",
                                       "1/8D", "1/4T", "1/8", "1/16D", "1/8T", "1/16", "1/32D", "1/16T", "1/32" };
    ASSERT_EQ (lfo.size(), lfoNames.size());
    for (int i = 0; i < lfo.size(); ++i)
        EXPECT_EQ (tables::findSyncNoteName (lfo[i]), lfoNames[i]) << i;

    // The delay list is not simply the LFO list reversed: it climbs from 1/32 to 1/1 and has 14 of
    // the 18 lengths, without 4/1, 2/1, 1/1T and 1/32D.
    const juce::StringArray delayNames { "1/32", "1/16T", "1/16", "1/8T", "1/16D", "1/8", "1/4T",
                                         "1/8D", "1/4", "1/2T", "1/4D", "1/2", "1/2D", "1/1" };
    ASSERT_EQ ((int) tables::delaySyncLengths.size(), delayNames.size());
    for (int i = 0; i < delayNames.size(); ++i)
        EXPECT_EQ (tables::findSyncNoteName (tables::delaySyncLengths[(size_t) i]), delayNames[i]) << i;
}

TEST (ValueTextTables, ChoiceListsHaveTheirSizesAndOrder)
{
    struct Case
    {
        const juce::StringArray& list;
        int size;
        int index;
        const char* text;
    };

    const Case cases[] = {
        { tables::fxSlotTypeNames, 7, 6, "Compressor" },
        { tables::reverbPresetNames, 5, 2, "Medium" },
        { tables::distortionTypeNames, 4, 2, "Exponential" },
        { tables::tremoloShapeNames, 5, 3, "Ramp Down" },
        { tables::filterFxModeNames, 4, 1, "Band Pass" },
        { tables::arpRateNames, 16, 1, "1/2D" },
        { tables::arpModeNames, 5, 2, "Up/Down" },
        { tables::chordTypeNames, 18, 8, "Major 7th" },
        { tables::velocityDestinationNames, 7, 1, "Amp" },
        { tables::releaseVelocityDestinationNames, 7, 1, "Amp Envelope Release" },
        { tables::aftertouchDestinationNames, 9, 3, "Poly-Mod Osc 2 Amount" },
        { tables::xlfoShapeNames, 8, 6, "Brown Noise" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.list.size(), c.size) << c.text;
        // StringArray returns an empty string for an index outside the list, so a list that is too
        // short fails this comparison without a bad read.
        EXPECT_EQ (c.list[c.index], c.text);
    }

    EXPECT_EQ (tables::arpRateNames[0], "1/1");
    EXPECT_EQ (tables::arpRateNames[15], "1/32");
}

TEST (ValueTextTables, ArpPatternTextsUseFilledAndEmptyDots)
{
    ASSERT_EQ (tables::arpPatternNames.size(), 25);
    // The number in the text is one above the index. fromUTF8 is needed because the plain const
    // char* constructor of juce::String expects ASCII.
    EXPECT_EQ (tables::arpPatternNames[0], juce::String::fromUTF8 ("1 \xe2\x97\x8f"));
    EXPECT_EQ (tables::arpPatternNames[24], juce::String::fromUTF8 ("25 \xe2\x97\x8f\xe2\x97\x8b\xe2\x97\x8b\xe2\x97\x8b"
                                                                    "\xe2\x97\x8f\xe2\x97\x8f\xe2\x97\x8f\xe2\x97\x8f"));
}

TEST (ValueTextTables, ShortValueNamesHoldSeventyPairs)
{
    EXPECT_EQ (tables::shortValueNamePairs.size(), 70u);
    EXPECT_EQ (tables::shortValueNames.size(), 70u);
    EXPECT_EQ (tables::shortValueNames.at ("Half-diminished 7th"), "m7b5");
    EXPECT_EQ (tables::shortValueNames.at ("Ramp Down"), "RAMP DOWN");
    EXPECT_EQ (tables::shortValueNames.at (tables::arpPatternNames[6]), "7");
    // Short names are not unique: the seventh arp pattern and this chord both shorten to 7, so the
    // map cannot be reversed.
    EXPECT_EQ (tables::shortValueNames.at ("Dominant 7th"), "7");
    EXPECT_EQ (tables::shortValueNames.count ("Unipolar Square"), 0u);
}
