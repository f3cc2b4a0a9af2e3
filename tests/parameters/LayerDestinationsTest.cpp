/*
 * Checks the table that maps a slot number to the live amount of one layer's modulation
 * destination. A slot is a source's base plus a destination index, with 15 places per source. The
 * first test compares addresses on the shared model, and the second writes a value and so builds a
 * model of its own.
 */
#include "ParameterModelFixture.h"

#include "parameters/LayerDestinations.h"

#include <gtest/gtest.h>

using namespace osmira;
using namespace osmira::test;

TEST (LayerDestinations, SlotsPointAtTheirLayersAmounts)
{
    auto& model = getSharedModel();
    auto& tree = model.parameters.getValueTreeState();
    LayerDestinations layerB (model.parameters, 2);
    EXPECT_EQ (layerB.getLayer(), 2);

    struct Row { int slot; const char* id; };
    // Offsets 30 and 45 both lead to L2ADALfo at index 8: two sources share the aftertouch
    // amounts.
    for (const auto& row : { Row { 0, "L2VDAmFilterCutoff" }, Row { 1, "L2VDAAmp" }, Row { 7, "L2VDAFilterEnvAmount" },
                             Row { 6, "L2VDAFilterResonance" }, Row { 15 + 2, "L2RDAAmpEnvRelease" },
                             Row { 15 + 7, "L2RDAFilterEnvAmount" }, Row { 30 + 8, "L2ADALfo" }, Row { 45 + 8, "L2ADALfo" },
                             Row { 30 + 14, "L2ADAOsc2PulseWidth" }, Row { 30 + 6, "L2ADAFilterResonance" },
                             Row { 60 + 1, "L2PDAAmp" }, Row { 60 + 5, "L2PDANoiseLevel" } })
        EXPECT_EQ (layerB.getSlot (row.slot), tree.getRawParameterValue (row.id)) << row.slot;

    int filled = 0;
    for (int slot = 0; slot < LayerDestinations::numSlots; ++slot)
        filled += layerB.getSlot (slot) != nullptr ? 1 : 0;
    // The sum is 39 of the slots; the two nines are the aftertouch amounts, counted once per
    // source.
    EXPECT_EQ (filled, 7 + 7 + 9 + 9 + 7);

    // Slots without an amount read 0, and so do indices outside the table.
    EXPECT_EQ (layerB.getSlot (2), nullptr);
    EXPECT_FLOAT_EQ (layerB.getAmount (LayerDestinations::velocityBase, 2), 0.0f);
    EXPECT_FLOAT_EQ (layerB.getAmount (LayerDestinations::pressureBase, 15), 0.0f);
    EXPECT_EQ (layerB.getSlot (75), nullptr);
}

TEST (LayerDestinations, ReadsTheCurrentAmount)
{
    ParameterModel model;
    LayerDestinations layerA (model.parameters, 1);
    model.set ("VDAAmp", -0.5f, 1);
    EXPECT_FLOAT_EQ (layerA.getAmount (LayerDestinations::velocityBase, 1), -0.5f);
    // The neighbouring slot still reads 0, so the write reached index 1 alone.
    EXPECT_FLOAT_EQ (layerA.getAmount (LayerDestinations::velocityBase, 0), 0.0f);
}
