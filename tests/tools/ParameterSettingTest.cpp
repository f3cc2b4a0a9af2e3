// How the render tool's --set (and the factory table) read a value: a text the parameter shows names
// its value even when it reads as a number; other numbers are plain values within the range.

#include "ParameterModelFixture.h"
#include "ParameterSetting.h"

#include <gtest/gtest.h>

using osmira::test::getSharedModel;

TEST (ParameterSetting, AShownTextWinsOverAPlainNumber)
{
    struct Case
    {
        const char* id;
        const char* text;
        const char* shown; // what the parameter then shows; empty when the text is refused
    };

    const Case cases[] = {
        // Filter revision: 0 shows "1/2", 1 shows "3".
        { "L1FilterRev", "3", "3" },
        { "L1FilterRev", "1/2", "1/2" },
        { "L1FilterRev", "1", "3" },
        { "L1FilterRev", "0", "1/2" },
        { "L1FilterRev", "2", "" },
        // Phaser poles: 0 shows "6", 1 shows "12".
        { "PhaserPoles", "6", "6" },
        { "PhaserPoles", "12", "12" },
        { "PhaserPoles", "1", "12" },
        { "PhaserPoles", "7", "" },
        // Plain values where no text reads the same.
        { "LayerMode", "3", "Split" },
        { "LayerMode", "5", "" },
        { "L1OctaveTranspose", "+1", "+1" },
        { "L1OctaveTranspose", "+5", "" },
        { "MasterVolume", "-3", "" },
        { "MasterVolume", "-3 dB", "-3.00 dB" },
        { "L1ArpPattern", "3", "3 \xe2\x97\x8f\xe2\x97\x8b\xe2\x97\x8b" },
        { "L1ArpPattern", "26", "" },
    };

    auto& model = getSharedModel();

    for (const auto& c : cases)
    {
        auto& parameter = model.get (c.id);
        juce::String error;
        const auto value = ParameterSetting::toNormalised (parameter, juce::String::fromUTF8 (c.text), false, error);
        const auto expected = juce::String::fromUTF8 (c.shown);

        if (expected.isEmpty())
        {
            EXPECT_FALSE (value.has_value()) << c.id << "=" << c.text << " reads as " << parameter.getText (*value, 1024);
            EXPECT_TRUE (error.contains ("outside its range")) << c.id << "=" << c.text << ": " << error;
            continue;
        }

        ASSERT_TRUE (value.has_value()) << c.id << "=" << c.text << ": " << error;
        EXPECT_EQ (parameter.getText (*value, 1024), expected) << c.id << "=" << c.text;
    }
}

TEST (ParameterSetting, EveryTextAParameterShowsNamesItsValue)
{
    auto& model = getSharedModel();
    int checked = 0;

    for (auto* parameter : model.processor.getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        const auto steps = ranged.getNumSteps();
        const auto count = steps > 1 && steps <= 256 ? steps : 21;

        for (int i = 0; i < count; ++i)
        {
            const auto text = ranged.getText ((float) i / (float) (count - 1), 1024);
            juce::String error;
            const auto value = ParameterSetting::toNormalised (ranged, text, false, error);
            ++checked;

            ASSERT_TRUE (value.has_value()) << ranged.getParameterID() << "=" << text << ": " << error;
            EXPECT_EQ (ranged.getText (*value, 1024), text) << ranged.getParameterID();
        }
    }

    EXPECT_GT (checked, 20000);
}
