/*
 * Checks the functions that turn cutoff, phaser rate and tremolo rate positions into text and
 * back. Each converter is made from a parameter group and looks at a switch in it, the filter
 * revision or a sync, to choose its scale. The tests flip that switch through SwitchGroup after
 * making the converters, so the switch has to be read on each call and not once at creation.
 */
#include "HV_Shared_Lib/parameters/ProcessorParameterBool.h"
#include "HV_Shared_Lib/parameters/ProcessorParameterFloat.h"
#include "parameters/EffectRateConverters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace scaling = osmira::utils::scaling;

namespace
{
/** A group with one switch sibling, as the layout builds them. */
struct SwitchGroup
{
    // The raw pointer is taken before the move. Afterwards the group owns the parameter, and
    // toggle stays valid as long as the group does.
    explicit SwitchGroup (const juce::String& switchID)
    {
        auto owned = std::make_unique<halvane::ProcessorParameterBool> (switchID, switchID, false, juce::String(), nullptr, nullptr);
        toggle = owned.get();
        group.addChild (std::move (owned));
    }

    void set (bool on) { toggle->setValue (on ? 1.0f : 0.0f); }

    halvane::ProcessorParameterGroup group { "Group", "Group", " " };
    halvane::ProcessorParameterBool* toggle = nullptr;
};
} // namespace

TEST (EffectRateConverters, CutoffFollowsTheFilterRevisionOfItsGroup)
{
    SwitchGroup layer ("L1FilterRev");
    const auto toText = scaling::vcf::getCutoffStringFromValue (layer.group);
    const auto fromText = scaling::vcf::getCutoffValueFromString (layer.group);

    EXPECT_EQ (toText (1.0f, 0), "8800 Hz");
    EXPECT_EQ (toText (0.0f, 0), "10 Hz");
    // This comes to about 0.949, not 1.0: position 1.0 shows 8800 Hz, but the curve used for
    // reading reaches 12735 Hz at the top.
    EXPECT_NEAR (fromText ("8800"), 1.0f - std::log2 (12735.0f / 8800.0f) / 10.474f, 1.0e-6f);

    layer.set (true);
    EXPECT_EQ (toText (1.0f, 0), "8400 Hz");
    EXPECT_EQ (toText (0.0f, 0), "25 Hz");
    EXPECT_NEAR (fromText ("1000 Hz"), std::log2 (1000.0f / 13300.0f) / 10.566f + 1.0f, 1.0e-6f);

    // A group without the switch behaves as if it were off.
    halvane::ProcessorParameterGroup empty ("E", "E", " ");
    EXPECT_EQ (scaling::vcf::getCutoffStringFromValue (empty) (1.0f, 0), "8800 Hz");
}

TEST (EffectRateConverters, PhaserRateTextsAndParse)
{
    SwitchGroup fx ("PhaserSync");
    const auto toText = scaling::fx::getPhaserRateStringFromValue (fx.group);
    const auto fromText = scaling::fx::getPhaserRateValueFromString (fx.group);

    EXPECT_EQ (toText (0.0f, 0), "0.10 Hz");
    EXPECT_EQ (toText (1.0f, 0), "5.00 Hz");
    // The free scale is linear: 0.1 + 0.5 * 4.9 = 2.55. Text below the range, such as 0, gives
    // exactly 0.
    EXPECT_NEAR (fromText ("2.55 Hz"), 0.5f, 1.0e-6f);
    EXPECT_EQ (fromText ("0"), 0.0f);

    fx.set (true);
    EXPECT_EQ (toText (0.0f, 0), "4/1");
    EXPECT_EQ (toText (1.0f, 0), "1/32");
    EXPECT_EQ (toText (0.2f, 0), "7/4");
    // Synced positions are 0.1 apart and not strictly ordered by length: 1/8T at 0.9 is longer
    // than 1/16 at 0.8. Case and spaces are ignored.
    EXPECT_NEAR (fromText ("1/8T"), 0.9f, 1.0e-6f);
    EXPECT_NEAR (fromText ("1 / 8 t"), 0.9f, 1.0e-6f);
    EXPECT_NEAR (fromText ("1/16"), 0.8f, 1.0e-6f);

    for (int i = 0; i <= 10; ++i)
        EXPECT_NEAR (fromText (toText ((float) i / 10.0f, 0)), (float) i / 10.0f, 1.0e-6f) << i;
}

TEST (EffectRateConverters, TremoloRateTextsAndParse)
{
    SwitchGroup fx ("TremoloSync");
    const auto toText = scaling::fx::getTremoloRateStringFromValue (fx.group);
    const auto fromText = scaling::fx::getTremoloRateValueFromString (fx.group);

    EXPECT_EQ (toText (1.0f, 0), "10.00 Hz");
    EXPECT_EQ (toText (0.5f, 0), "2.57 Hz"); // 2.575f is stored a hair below 2.575
    EXPECT_NEAR (fromText ("2.575"), 0.5f, 1.0e-6f);

    fx.set (true);
    EXPECT_EQ (toText (1.0f, 0), "1/32");
    // 0.99 * 16 = 15.84, which is cut to step 15. The last step shows at exactly 1.0 only.
    EXPECT_EQ (toText (0.99f, 0), "1/16T"); // floored
    EXPECT_EQ (toText (0.0f, 0), "8/1");

    // A length reads back to the middle of its step, which the floored text shows whichever way it moves.
    for (int i = 0; i <= 16; ++i)
        EXPECT_EQ (fromText (toText ((float) i / 16.0f, 0)), std::min (1.0f, ((float) i + 0.5f) / 16.0f)) << i;
}

TEST (EffectRateConverters, Normalisers)
{
    using scaling::fx::getPhaserRateNormalised;
    using scaling::fx::getTremoloRateNormalised;

    EXPECT_FLOAT_EQ (getPhaserRateNormalised (5.0f, false), 1.0f);
    EXPECT_FLOAT_EQ (getPhaserRateNormalised (0.1f, false), 0.0f);
    EXPECT_EQ (getPhaserRateNormalised (0.0f, false), 0.0f);
    EXPECT_FLOAT_EQ (getPhaserRateNormalised (0.25f, true), 0.8f);
    EXPECT_FLOAT_EQ (getPhaserRateNormalised (1.0f / 3.0f, true), 0.9f);
    // A length that is not in the table gives -0.1, as index -1 over ten steps would, so the
    // result can leave 0..1.
    EXPECT_FLOAT_EQ (getPhaserRateNormalised (0.2f, true), -0.1f);

    EXPECT_EQ (getTremoloRateNormalised (10.0f, false), 1.0f);
    EXPECT_EQ (getTremoloRateNormalised (50.0f, false), 1.0f);
    EXPECT_EQ (getTremoloRateNormalised (0.1f, false), 0.0f);
    EXPECT_EQ (getTremoloRateNormalised (0.0f, false), 0.0f);
    // This fits a square curve: 0.1 + 9.9 * 0.5 * 0.5 = 2.575.
    EXPECT_FLOAT_EQ (getTremoloRateNormalised (2.575f, false), 0.5f);
    // Exactly step 8 of 16, without the half step that reading a text adds.
    EXPECT_EQ (getTremoloRateNormalised (1.0f, true), 0.5f);
}
