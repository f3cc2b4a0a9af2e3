/*
 * Checks how ActiveLayerManager turns changes of the SelectedLayer parameter into listener calls.
 * Each LayerRecorder logs the layers it is told about, so the tests can compare both the number of
 * calls and their order. Setting the same layer again still notifies and makes the previous layer
 * equal to the active one.
 */
#include "ParameterModelFixture.h"

#include <gtest/gtest.h>

using namespace osmira;
using namespace osmira::test;

namespace
{
struct LayerRecorder : ActiveLayerManager::LayerListener
{
    std::vector<int> layers;
    std::function<void()> onChange;
    void activeLayerChanged (int layer) override
    {
        // Logged before onChange runs, so a listener that removes itself there still has this call
        // on record.
        layers.push_back (layer);
        if (onChange)
            onChange();
    }
};

} // namespace

TEST (ActiveLayerManager, FollowsSelectedLayer)
{
    ParameterModel model;
    auto& layers = model.parameters.getActiveLayerManager();
    EXPECT_EQ (layers.getActiveLayer(), 1);
    EXPECT_EQ (layers.getPreviousLayer(), 1);

    LayerRecorder first, second;
    layers.addLayerListener (&first);
    // Added twice on purpose: the single entry expected below shows that a duplicate is ignored.
    layers.addLayerListener (&first);
    layers.addLayerListener (&second);

    model.set ("SelectedLayer", 2);
    EXPECT_EQ (layers.getPreviousLayer(), 1);
    EXPECT_EQ (layers.getActiveLayer(), 2);
    EXPECT_EQ (first.layers, std::vector<int> { 2 });
    EXPECT_EQ (second.layers, std::vector<int> { 2 });

    model.set ("SelectedLayer", 2);
    EXPECT_EQ (layers.getPreviousLayer(), 2);
    EXPECT_EQ (layers.getActiveLayer(), 2);
    EXPECT_EQ (first.layers, (std::vector<int> { 2, 2 }));

    // The recorders are destroyed before the model, so they must be taken off its list first.
    layers.removeLayerListener (&first);
    layers.removeLayerListener (&second);
}

TEST (ActiveLayerManager, AListenerThatLeavesDuringTheWalkSkipsNobody)
{
    ParameterModel model;
    auto& layers = model.parameters.getActiveLayerManager();
    LayerRecorder leaving, staying;
    leaving.onChange = [&] { layers.removeLayerListener (&leaving); };
    layers.addLayerListener (&leaving);
    layers.addLayerListener (&staying);

    model.set ("SelectedLayer", 2);
    EXPECT_EQ (leaving.layers.size(), 1u);
    EXPECT_EQ (staying.layers, std::vector<int> { 2 });

    model.set ("SelectedLayer", 1);
    EXPECT_EQ (leaving.layers.size(), 1u);
    EXPECT_EQ (staying.layers, (std::vector<int> { 2, 1 }));
    layers.removeLayerListener (&staying);
}
