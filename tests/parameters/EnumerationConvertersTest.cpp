/*
 * Checks the lookups between the values of choice parameters and their display texts. Three kinds
 * of reading are covered and they treat unknown text differently: the LFO shape lookup is exact
 * and gives -1, the table lookup is lenient and also gives -1, and the reverb preset falls back to
 * 0. In the other direction a value outside the range shows either an empty text or one of the
 * valid names, depending on the parameter.
 */
#include "parameters/EnumerationConverters.h"
#include "parameters/ValueTextTables.h"

#include <gtest/gtest.h>

namespace scaling = osmira::utils::scaling;
namespace tables = osmira::tables;

TEST (EnumerationConverters, ValuesShowTheirTexts)
{
    using ToText = juce::String (*) (int, int);
    // Out-of-range values are here on purpose. Layer 0 shows B because only 1 is expected to be A,
    // modes 9 and 5 still show a name, and slot 7 shows nothing. Patterns count from 1 to 25, so 0
    // and 26 are both empty.
    const std::tuple<ToText, int, const char*> cases[] = {
        { scaling::selectedLayerStringFromValue, 1, "A" },
        { scaling::selectedLayerStringFromValue, 2, "B" },
        { scaling::selectedLayerStringFromValue, 0, "B" },
        { scaling::fxSlotStringFromValue, 3, "Distortion" },
        { scaling::fxSlotStringFromValue, 7, "" },
        { scaling::layerModeStringFromValue, 3, "Split" },
        { scaling::layerModeStringFromValue, 9, "Alternate" },
        { scaling::voiceModeStringFromValue, 1, "Mono" },
        { scaling::voiceModeStringFromValue, 5, "Legato" },
        { scaling::glideModeStringFromValue, 1, "Legato Porta" },
        { scaling::glideModeStringFromValue, 3, "Legato Gliss" },
        { scaling::panModeStringFromValue, 1, "Random" },
        { scaling::lfoSawtoothStringFromValue, 2, "Down" },
        { scaling::filterRevStringFromValue, 0, "1/2" },
        { scaling::qCompStringFromValue, 0, "Off" },
        { scaling::qCompStringFromValue, 3, "3" },
        { scaling::phaserPolesStringFromValue, 1, "12" },
        { scaling::chordPositionStringFromValue, 0, "PRE-ARP" },
        { scaling::arpPatternStringFromValue, 0, "" },
        { scaling::arpPatternStringFromValue, 26, "" },
        { scaling::filterFxModeStringFromValue, 1, "Band Pass" },
        { scaling::tremoloWaveformStringFromValue, 4, "Square" },
        { scaling::distortionTypeStringFromValue, 3, "Harmonic" },
        { scaling::velocityDestinationStringFromValue, 1, "Amp" },
        { scaling::releaseVelocityDestinationStringFromValue, 1, "Amp Envelope Release" },
        { scaling::timbreDestinationStringFromValue, 8, "Filter Resonance" },
        { scaling::arpRateStringFromValue, 15, "1/32" },
        { scaling::arpModeStringFromValue, 4, "Assign" },
        { scaling::chordTypeStringFromValue, 17, "Octave" },
        { scaling::xlfoShapeStringFromValue, -1, "" },
    };

    for (const auto& [toText, value, text] : cases)
        EXPECT_EQ (toText (value, 0), text) << text;

    // Pattern values start at 1 but the table starts at 0, so value 1 must show entry 0.
    EXPECT_EQ (scaling::arpPatternStringFromValue (1, 0), tables::arpPatternNames[0]);
}

TEST (EnumerationConverters, ShapeLookupIsExact)
{
    // Case and surrounding spaces matter here, unlike in the chord lookup below.
    EXPECT_EQ (scaling::xlfoShapeValueFromString ("Brown Noise"), 6);
    EXPECT_EQ (scaling::xlfoShapeValueFromString ("brown noise"), -1);
    EXPECT_EQ (scaling::xlfoShapeValueFromString (" Sine"), -1);
}

TEST (EnumerationConverters, ChoiceTextsFindTheirIndex)
{
    // Short forms have to reach the intended chord and not simply the first name that contains
    // them: "7" gives 7 while "maj7" gives 8.
    const auto chords = scaling::getArrayValueFromString (tables::chordTypeNames);
    const std::pair<const char*, float> cases[] = {
        { "minor", 1.0f }, { "Min", 1.0f }, { "maj7", 8.0f }, { "xyz", -1.0f }, { "  Major 7th ", 8.0f },
        { "7", 7.0f }, { "9", 12.0f }, { "13", 16.0f }, { "Dim7", 5.0f }, { "sus", 2.0f },
    };
    for (const auto& [text, index] : cases)
        EXPECT_EQ (chords (text), index) << text;

    // Every displayed name reads back to its own index.
    for (int i = 0; i < tables::chordTypeNames.size(); ++i)
        EXPECT_EQ (chords (tables::chordTypeNames[i]), (float) i);

    // Rate names resemble each other, so a loose match could stop at the wrong one. Reading back
    // every entry rules that out.
    const auto rates = scaling::getArrayValueFromString (tables::arpRateNames);
    for (int i = 0; i < tables::arpRateNames.size(); ++i)
        EXPECT_EQ (rates (tables::arpRateNames[i]), (float) i) << tables::arpRateNames[i];
}

TEST (EnumerationConverters, ReverbPresetKnob)
{
    const auto toText = scaling::fx::reverbPresetStringFromValue();
    const auto fromText = scaling::fx::reverbPresetValueFromString();
    // 1.5 rounds to preset 2. Values beyond the ends are held at 4 and 0, and NaN also ends at 0.
    EXPECT_EQ (toText (1.5), "Medium");
    EXPECT_EQ (toText (9.0), "Huge");
    EXPECT_EQ (toText (-3.0), "Slapback");
    EXPECT_EQ (toText (std::numeric_limits<double>::quiet_NaN()), "Slapback");
    EXPECT_EQ (fromText ("  small "), 1.0);
    EXPECT_EQ (fromText ("tiny"), 0.0);
    EXPECT_EQ (fromText ("HUGE"), 4.0);
}
