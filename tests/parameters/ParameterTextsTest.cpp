// Value texts of the layout that depend on the layout itself: defaults, sibling switches bound to the
// parameter's own layer, and texts that must parse back to the value they show.

#include "ParameterModelFixture.h"

#include <gtest/gtest.h>

using namespace osmira;
using namespace osmira::test;

// Reads the shared model without writing to it. The rows hold only while the switches these texts
// depend on stay at their defaults.
TEST (ParameterTexts, DefaultsAsDocumented)
{
    auto& model = getSharedModel();
    struct Row { const char* id; const char* text; };
    for (const auto& row : { Row { "MasterVolume", "-6.00 dB" }, Row { "L1Osc2Freq", "G4" },
                             Row { "L1FilterCutoff", "8800 Hz" }, Row { "L1ArpPattern", "1 \xe2\x97\x8f" },
                             Row { "DelayTimeL", "125 ms" }, Row { "TremoloRate", "2.55 Hz" },
                             Row { "CompressorRatio", "2.0:1" }, Row { "PhaserRate", "2.55 Hz" },
                             Row { "LayerMode", "A" }, Row { "L2ControlsDetune", "Off" } })
    {
        auto& parameter = model.get (row.id);
        // The pattern's text holds a non-ASCII character given as raw UTF-8 bytes, so the expected
        // text must go through fromUTF8 to compare as characters.
        EXPECT_EQ (parameter.getCurrentValueAsText(), juce::String::fromUTF8 (row.text)) << row.id;
    }

    EXPECT_EQ (model.textAt ("LayerMode", 4), "Alternate");
    // TremoloRate's plain value is not a rate in Hz: the default converts to about 0.4975 while
    // its text reads 2.55 Hz, so the step to Hz belongs to the text and not to the range.
    EXPECT_NEAR (model.get ("TremoloRate").convertFrom0to1 (model.get ("TremoloRate").getDefaultValue()), 0.4974684f, 1.0e-6f);
}

TEST (ParameterTexts, CentredRangesPutTheCentreInTheMiddle)
{
    auto& model = getSharedModel();
    // 0.5 is the middle of the normalised travel. The tolerance leaves room for float rounding in
    // the range conversion.
    EXPECT_NEAR (model.get ("CompressorAttack").convertTo0to1 (64.0f), 0.5f, 1.0e-4f);
    EXPECT_NEAR (model.get ("CompressorThreshold").convertTo0to1 (-12.0f), 0.5f, 1.0e-4f);
    EXPECT_NEAR (model.get ("CompressorRatio").convertTo0to1 (5.0f), 0.5f, 1.0e-4f);
}

TEST (ParameterTexts, DelayTimeFollowsTheSyncSwitch)
{
    // A model of its own, because the switch set below would otherwise stay changed for the tests
    // that read the shared one.
    ParameterModel model;
    auto& delay = model.get ("DelayTimeL");

    EXPECT_EQ (model.textAt ("DelayTimeL", 0.125f), "125 ms");
    EXPECT_EQ (model.textAt ("DelayTimeL", 0.3f), "300 ms");
    EXPECT_NEAR (delay.convertFrom0to1 (delay.getValueForText ("250")), 0.25f, 1.0e-4f);
    EXPECT_NEAR (delay.convertFrom0to1 (delay.getValueForText ("0.5 s")), 0.5f, 1.0e-4f);
    // Without sync a typed note length gives 0.125, which is also the default the parameter still
    // holds here.
    EXPECT_NEAR (delay.convertFrom0to1 (delay.getValueForText ("1/4")), 0.125f, 1.0e-4f);

    model.set ("DelaySync", 1);
    // With sync on, the same plain value counts quarter notes: 1/4 is 1.0, 1/1 is 4.0, 1/32 is
    // 0.125 and 1/8T is 1/3. 0.3 is no exact note length and shows as 1/8T, the close one.
    EXPECT_EQ (model.textAt ("DelayTimeL", 0.3f), "1/8T");
    EXPECT_EQ (model.textAt ("DelayTimeL", 0.125f), "1/32");
    EXPECT_EQ (model.textAt ("DelayTimeL", 4.0f), "1/1");
    EXPECT_NEAR (delay.convertFrom0to1 (delay.getValueForText ("1/4")), 1.0f, 1.0e-4f);
    EXPECT_NEAR (delay.convertFrom0to1 (delay.getValueForText ("1/8t")), 1.0f / 3.0f, 1.0e-4f);
    // A bare number still reads as milliseconds under sync, so 300 gives 0.3.
    EXPECT_NEAR (delay.convertFrom0to1 (delay.getValueForText ("300")), 0.3f, 1.0e-4f);
}

TEST (ParameterTexts, CutoffReadsItsOwnLayersRevision)
{
    ParameterModel model;
    // Layer 1 stays the active layer with its switch at the default. A cutoff that read the active
    // layer's switch would show 8800 Hz on both layers.
    model.set ("FilterRev", 1, 2);
    EXPECT_EQ (model.get ("FilterCutoff", 2).getCurrentValueAsText(), "8400 Hz");
    EXPECT_EQ (model.get ("FilterCutoff", 1).getCurrentValueAsText(), "8800 Hz");
}

TEST (ParameterTexts, OscillatorTwoReadsItsOwnLayersSwitches)
{
    ParameterModel model;
    // Layer A stays active; only layer B's switches move.
    model.set ("Osc2KeyboardTracking", 1, 2);
    // The stored value has not moved; the tracking switch alone turns the text from a note name
    // into an offset.
    EXPECT_EQ (model.get ("Osc2Freq", 2).getCurrentValueAsText(), "0");
    EXPECT_EQ (model.get ("Osc2Freq", 1).getCurrentValueAsText(), "G4");

    // Tracking goes back to 0 first, since with it on the text would not be a note name and the
    // bottom notes below could not be compared.
    model.set ("Osc2KeyboardTracking", 0, 2);
    model.set ("Osc2LowFreq", 1, 2);
    EXPECT_EQ (model.textAt ("Osc2Freq", 0.0f, 2), "Ab2");
    EXPECT_EQ (model.textAt ("Osc2Freq", 0.0f, 1), "Db0");
}

TEST (ParameterTexts, OscillatorTwoTextParsesBackToItsValue)
{
    ParameterModel model;

    for (int lowFrequency = 0; lowFrequency <= 1; ++lowFrequency)
    {
        model.set ("Osc2LowFreq", (float) lowFrequency, 1);
        auto& frequency = model.get ("Osc2Freq", 1);

        // With the low switch at 0 the notes run from Db0 (number 1) to C9 (number 108). That is
        // 107 steps, so position / 107 lands on each note exactly once.
        for (int position = 0; position <= 107; ++position)
        {
            const auto value = (float) position / 107.0f;
            const auto text = frequency.getText (value, 0);
            const auto parsed = frequency.getValueForText (text);
            // Compares texts and not values, so a position that shares its text with another one
            // may parse to either of them.
            EXPECT_EQ (frequency.getText (parsed, 0), text) << "position " << position << " low " << lowFrequency;
        }
    }

    // The loop ends with the switch at 1, and the note names below hold for 0.
    model.set ("Osc2LowFreq", 0, 1);
    auto& frequency = model.get ("Osc2Freq", 1);
    EXPECT_EQ (frequency.getText (frequency.getValueForText ("60"), 0), "C5");
    EXPECT_EQ (frequency.getText (frequency.getValueForText ("C5"), 0), "C5");
    EXPECT_EQ (frequency.getText (frequency.getValueForText ("c#5"), 0), "Db5");
    EXPECT_EQ (frequency.getText (frequency.getValueForText ("C9"), 0), "C9");
    // Numbers outside 1 to 108 clamp to the ends: 200 becomes 108, shown as C9, and -5 becomes 1,
    // shown as Db0.
    EXPECT_EQ (frequency.getText (frequency.getValueForText ("200"), 0), "C9");
    EXPECT_EQ (frequency.getText (frequency.getValueForText ("-5"), 0), "Db0");
}

TEST (ParameterTexts, OscillatorOneSemitones)
{
    auto& model = getSharedModel();
    auto& frequency = model.get ("Osc1Freq", 1);
    EXPECT_EQ (frequency.getText (0.5f, 0), "0");
    EXPECT_EQ (frequency.getText (1.0f, 0), "+24");
    EXPECT_EQ (frequency.getText (0.0f, 0), "-24");
    // The range spans 48 semitones from -24, so 0.75 gives 0.75 * 48 - 24 = 12. In reverse, +7 is
    // (7 + 24) / 48 = 31/48, and -30 clamps to the bottom.
    EXPECT_EQ (frequency.getText (0.75f, 0), "+12");
    EXPECT_NEAR (frequency.getValueForText ("+7"), 31.0f / 48.0f, 1.0e-6f);
    EXPECT_NEAR (frequency.getValueForText ("-30"), 0.0f, 1.0e-6f);
    EXPECT_NEAR (frequency.getValueForText ("abc"), 0.5f, 1.0e-6f);
}

TEST (ParameterTexts, LfoRateReadsItsOwnLayersSyncSwitch)
{
    ParameterModel model;
    model.set ("LfoSync", 1, 2);

    EXPECT_TRUE (model.textAt ("LfoFrequency", 0.5f, 1).endsWith (" Hz"));
    EXPECT_TRUE (model.textAt ("LfoShRate", 0.5f, 1).endsWith (" Hz"));

    struct Row { float value; const char* text; };
    // Synced rates are 18 note lengths from longest to shortest, placed at index / 17. 0.5 falls
    // at index 8.5 and shows index 9, 1/8D, rather than index 8, 1/4.
    for (const auto& row : { Row { 0.0f, "4/1" }, Row { 1.0f, "1/32" }, Row { 0.5f, "1/8D" }, Row { 8.0f / 17.0f, "1/4" } })
    {
        EXPECT_EQ (model.textAt ("LfoFrequency", row.value, 2), row.text) << row.value;
        EXPECT_EQ (model.textAt ("LfoShRate", row.value, 2), row.text) << row.value;
    }

    auto& rate = model.get ("LfoFrequency", 2);
    struct Typed { const char* text; float value; };
    // Typed fractions match by length, not spelling: 3/16 is a dotted eighth at index 9, and 2/4
    // is a half note at index 5. 5/1 is longer than the longest entry and ends at index 0.
    for (const auto& typed : { Typed { "1/4", 8.0f / 17.0f }, Typed { " 1/4T ", 10.0f / 17.0f }, Typed { "2", 1.0f / 17.0f },
                               Typed { "3/16", 9.0f / 17.0f }, Typed { "2/4", 5.0f / 17.0f }, Typed { "5/1", 0.0f } })
        EXPECT_NEAR (rate.getValueForText (typed.text), typed.value, 1.0e-6f) << typed.text;

    // Every synced value's text reads back to itself.
    for (int index = 0; index <= 17; ++index)
    {
        const auto value = (float) index / 17.0f;
        EXPECT_NEAR (rate.getValueForText (rate.getText (value, 0)), value, 1.0e-6f) << index;
    }
}

TEST (ParameterTexts, LfoDefaultIsTwoHertz)
{
    auto& model = getSharedModel();
    const auto value = model.get ("LfoFrequency", 1).getDefaultValue();
    // The tolerance is about a quarter of one 1/127 step; the text below is the check on the rate
    // itself.
    EXPECT_NEAR (value, 68.758f / 127.0f, 0.002f);
    EXPECT_EQ (model.get ("LfoFrequency", 1).getText (value, 0), "2.00 Hz");
}

TEST (ParameterTexts, ATypedTextThatReadsAsANumberNamesTheValueShowingIt)
{
    // What an editable label or a host's typed entry hands the parameter: a text it shows wins over
    // reading the text as a number; other numbers read as the parameter's own parser reads them.
    struct Typed
    {
        const char* id;
        const char* text;
        float plain;
    };

    // The telling rows are those where the two readings differ. Read as a number, "1/2" would
    // start with 1 and "6" would clamp to 1, yet both must give 0 because they are shown texts.
    // "7" is no shown text, so it clamps to the top octave, 2.
    const Typed cases[] = {
        { "L1FilterRev", "3", 1.0f },   { "L1FilterRev", "1/2", 0.0f }, { "L1FilterRev", "1", 1.0f },
        { "PhaserPoles", "12", 1.0f },  { "PhaserPoles", "6", 0.0f },   { "PhaserPoles", "0", 0.0f },
        { "L1ArpOctave", "+1", 1.0f },  { "L1ArpOctave", "-2", -2.0f }, { "L1ArpOctave", "7", 2.0f },
        { "L1ChordsStrum", "25%", 25.0f },
    };

    auto& model = getSharedModel();

    for (const auto& typed : cases)
    {
        auto& parameter = model.get (typed.id);
        EXPECT_EQ (parameter.convertFrom0to1 (parameter.getValueForText (typed.text)), typed.plain) << typed.id << " typed " << typed.text;
    }
}
