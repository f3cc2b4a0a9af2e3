/*
 * Checks that a drag of the first oscillator's frequency knob can rest only on 49 evenly spaced
 * values.
 */
#include "FrontPanelFixture.h"
#include "PanelTestSteps.h"

namespace osmira::testing
{
namespace
{
using OscillatorOne = FrontPanelFixture;

TEST_F (OscillatorOne, FrequencyRestsOnFortyEighthsOnly)
{
    auto& knob = openMainPanel().osc1.frequency;
    const auto values = restingValues (knob);
    EXPECT_EQ (values.size(), 49u);
    for (const auto v : values)
    {
        // restingValues() returns millionths, so 500000 becomes 0.5 and then step 24.
        const auto steps = (double)v / 1.0e6 * 48.0;
        EXPECT_NEAR (steps, std::round (steps), 1.0e-3) << v;
    }
    EXPECT_EQ (*values.begin(), 0);
    EXPECT_EQ (*values.rbegin(), 1000000);
}
} // namespace
} // namespace osmira::testing
