/*
 * Feeds performance values such as velocity, aftertouch and pressure into a modulation source,
 * advances it by sample counts and reads back the values and the summed amount per destination.
 * The fixture binds the source to layer 1 of a real parameter model, so a test changes parameters
 * in the model and the source picks them up. Binding and preparing come first, then set or easeTo
 * starts a move, and process carries it forward. Expected values follow from the ramp lengths at
 * 48 kHz.
 */
#include "../parameters/ParameterModelFixture.h"

#include "synth/ModulationSource.h"

#include <gtest/gtest.h>

#include <cmath>

using osmira::LayerDestinations;
using osmira::synth::ModulationSource;

namespace
{
constexpr double modulationSampleRate = 48000.0;

/** A layer-A source bound to a full parameter model, prepared at 48 kHz. */
struct ModulationSourceFixture : ::testing::Test
{
    osmira::test::ParameterModel model;
    LayerDestinations destinations { model.parameters, 1 };
    ModulationSource source;

    // Called by each test rather than by a constructor, so that a test can change the instance
    // settings before the source first sees them. Binding hands over the raw pressure time values
    // of layer 1; prepare then supplies the sample rate.
    void bind()
    {
        auto& tree = model.parameters.getValueTreeState();
        source.bind (&destinations, model.instanceSettings, tree.getRawParameterValue ("L1PressureRise"),
                     tree.getRawParameterValue ("L1PressureFall"));
        source.prepare (modulationSampleRate);
    }

    // The null undo manager keeps the switch out of any undo history.
    void setMpe (bool on) { model.instanceSettings.setProperty ("enableMpe", on, nullptr); }
    void amount (const char* baseId, float value) { model.set (baseId, value, 1); }
};
} // namespace

TEST_F (ModulationSourceFixture, MpeOffSumsVelocityAndAftertouchOnly)
{
    bind();
    amount ("VDAmFilterCutoff", 0.5f);
    amount ("ADAFilterCutoff", -0.25f);
    amount ("RDAFilterCutoff", 1.0f);
    amount ("PDAFilterCutoff", 1.0f);

    // With false as the last argument a value is taken at once; with true it ramps, as the ramp
    // test below shows.
    source.set (ModulationSource::velocity, 0.8f, false);
    source.set (ModulationSource::aftertouch, 1.0f, false);
    source.set (ModulationSource::releaseVelocity, 1.0f, false);
    source.set (ModulationSource::timbre, 1.0f, false);
    source.setPressure (1.0f, true);
    source.process (32);

    EXPECT_FALSE (source.isMpeEnabled());
    // 0.5 x 0.8 - 0.25 = 0.15. Release velocity and pressure are at full value with full amounts,
    // so either one leaking in would add 1.0.
    EXPECT_NEAR (source.getDestinationAmount (ModulationSource::filterCutoff), 0.5f * 0.8f - 0.25f, 1.0e-6f);
    EXPECT_EQ (source.getDestinationAmount (ModulationSource::amplifierRelease), 0.0f);
}

TEST_F (ModulationSourceFixture, MpeOnSumsVelocityReleaseTimbreAndPressureAndIgnoresAftertouch)
{
    setMpe (true); // already on when the source is bound: it must count from the first block
    bind();
    ASSERT_TRUE (source.isMpeEnabled());

    amount ("VDAmFilterCutoff", 0.5f);
    amount ("RDAFilterCutoff", 0.25f);
    amount ("ADAFilterCutoff", 0.125f); // serves timbre as well
    amount ("PDAFilterCutoff", -1.0f);

    source.set (ModulationSource::velocity, 1.0f, false);
    source.set (ModulationSource::releaseVelocity, 1.0f, false);
    source.set (ModulationSource::aftertouch, 1.0f, false);
    source.set (ModulationSource::timbre, 0.5f, false);
    source.setPressure (0.5f, true); // "PressureRise" 0: the follower takes it at once
    source.process (32);

    EXPECT_NEAR (source.getPressure(), 0.5f, 1.0e-6f);
    // Velocity 0.5, release 0.25, timbre 0.125 x 0.5 = 0.0625 and pressure -0.5 add up to 0.3125.
    // Aftertouch, if it counted, would add another 0.125.
    EXPECT_NEAR (source.getDestinationAmount (ModulationSource::filterCutoff), 0.5f + 0.25f + 0.125f * 0.5f - 0.5f, 1.0e-6f);

    // The flag follows the instance setting.
    setMpe (false);
    EXPECT_FALSE (source.isMpeEnabled());
    // Read without another process call: the sum must change with the flag itself. Velocity 0.5
    // and aftertouch 0.125 remain, 0.625 in all.
    EXPECT_NEAR (source.getDestinationAmount (ModulationSource::filterCutoff), 0.5f + 0.125f, 1.0e-6f);
}

TEST_F (ModulationSourceFixture, AftertouchRampsOverFiftyMillisecondsAndVelocityOverHalfAMillisecond)
{
    bind();
    source.set (ModulationSource::aftertouch, 1.0f, true);
    source.set (ModulationSource::velocity, 1.0f, true);

    source.process (12); // velocity: floor (0.0005 x 48000) = 24 steps
    EXPECT_NEAR (source.getCurrent (ModulationSource::velocity), 0.5f, 1.0e-5f);
    // 12 + 1188 = 1200 samples, half of the 2400 that 50 ms take at 48 kHz.
    source.process (1188); // 1200 samples = 25 ms
    EXPECT_NEAR (source.getCurrent (ModulationSource::aftertouch), 0.5f, 1.0e-4f);
    EXPECT_EQ (source.getCurrent (ModulationSource::velocity), 1.0f);
    source.process (1200);
    // Compared exactly: a finished ramp must land on its target and leave no rounding error
    // behind.
    EXPECT_EQ (source.getCurrent (ModulationSource::aftertouch), 1.0f);
}

// An eased move follows a half cosine from where the source is, so it leaves and reaches its values
// without a corner; a plain ramp afterwards starts from where the eased move has got to.
TEST_F (ModulationSourceFixture, AnEasedMoveFollowsAHalfCosineFromWhereTheSourceIs)
{
    bind();
    source.set (ModulationSource::velocity, 1.0f, false);
    source.easeTo (ModulationSource::velocity, 0.2f, 0.02); // 960 samples at 48 kHz

    struct Point { int samples; float expected; };
    // Share 0 gives 1.0, share 0.5 gives 1 - 0.8 x 0.5 = 0.6 and share 1 gives 0.2.
    const auto halfCosine = [] (double share) { return (float) (1.0 - 0.8 * (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * share))); };
    int done = 0;
    for (const auto& point : { Point { 0, 1.0f }, Point { 24, halfCosine (0.025) }, Point { 240, halfCosine (0.25) },
                               Point { 480, 0.6f }, Point { 720, halfCosine (0.75) }, Point { 960, 0.2f } })
    {
        // Processes just the distance from the previous point. The first round asks for 0 samples,
        // which must leave the value where it was.
        source.process (point.samples - done);
        done = point.samples;
        EXPECT_NEAR (source.getCurrent (ModulationSource::velocity), point.expected, 1.0e-5f) << point.samples << " samples";
    }
    EXPECT_EQ (source.getTarget (ModulationSource::velocity), 0.2f);

    source.easeTo (ModulationSource::velocity, 1.0f, 0.02);
    source.process (240);
    // A quarter of the way back up: 0.2 + 0.8 x (0.5 - 0.5 cos (45 degrees)), about 0.317.
    const auto eased = source.getCurrent (ModulationSource::velocity);
    source.set (ModulationSource::velocity, 0.0f, true); // the usual 24-sample ramp, from the eased value
    EXPECT_NEAR (source.getCurrent (ModulationSource::velocity), eased, 1.0e-6f);
    source.process (12);
    EXPECT_NEAR (source.getCurrent (ModulationSource::velocity), 0.5f * eased, 1.0e-5f);
    source.process (12);
    EXPECT_EQ (source.getCurrent (ModulationSource::velocity), 0.0f);
}

TEST (ModulationSource, AnEasedMoveBeforePrepareTakesItsValueAtOnce)
{
    ModulationSource unprepared;
    unprepared.easeTo (ModulationSource::velocity, 0.7f, 0.02);
    EXPECT_EQ (unprepared.getCurrent (ModulationSource::velocity), 0.7f);
}

TEST_F (ModulationSourceFixture, PressureFollowsWithTheRiseAndFallTimes)
{
    bind();
    amount ("PressureRise", 10.0f);  // ms
    amount ("PressureFall", 0.0f);   // below 0.001 ms: falls at once

    source.setPressure (1.0f, false);
    source.process (48); // 1 ms; the watcher applies the new rise time first
    // One millisecond of a 10 ms rise: 1 - exp (-0.628), about 0.467.
    EXPECT_NEAR (source.getPressure(), 1.0f - std::exp (-2.0 * juce::MathConstants<double>::pi / 10.0), 1.0e-4);
    // 11 ms in all by now, so the follower has reached 1 - exp (-6.91), about 0.999.
    source.process (480);
    EXPECT_GT (source.getPressure(), 0.99f);

    source.setPressure (0.0f, false);
    source.process (1);
    EXPECT_EQ (source.getPressure(), 0.0f);

    // A fresh voice starts its follower again from silence.
    source.setPressure (1.0f, false);
    source.process (480);
    source.setPressure (0.3f, true);
    EXPECT_FLOAT_EQ (source.getPressure(), 0.3f);
    // The new pressure shows at once when read before any processing, but the first millisecond
    // then climbs from 0: 0.3 x 0.467, about 0.14.
    source.process (48);
    EXPECT_NEAR (source.getPressure(), 0.3f * (1.0f - std::exp (-2.0f * juce::MathConstants<float>::pi / 10.0f)), 1.0e-4f);
}

TEST_F (ModulationSourceFixture, UnboundSourceGivesNoAmounts)
{
    ModulationSource unbound;
    unbound.prepare (modulationSampleRate);
    unbound.set (ModulationSource::velocity, 1.0f, false);
    unbound.process (32);
    for (int k = 0; k < ModulationSource::numDestinations; ++k)
        EXPECT_EQ (unbound.getDestinationAmount (k), 0.0f);
    // An index below the first destination must be answered with 0 as well.
    EXPECT_EQ (unbound.getDestinationAmount (-1), 0.0f);
    EXPECT_EQ (unbound.getDestinationAmount (15), 0.0f);
}
