#pragma once

#include "GuiTestSupport.h"
#include "TestHome.h"
#include "editor/GuiResources.h"
#include "parameters/Parameters.h"
#include "processor/PluginProcessor.h"
#include "utils/DataFolders.h"

#include <gtest/gtest.h>

#include <memory>

namespace osmira::testing
{
/** A processor in a fresh data home holding the build's own image archive, so panels take the sizes
    of the real artwork. */
class PanelFixture : public ::testing::Test
{
public:
    PanelFixture()
    {
        const auto archive = getDataFolders().getFactoryFolder().getChildFile ("data.cpt5");
        archive.getParentDirectory().createDirectory();
        juce::File (OSMIRA_FACTORY_ARCHIVE).copyFileTo (archive);
        GuiResources::resetSharedSources();
        processor = std::make_unique<PluginProcessor>();
    }

    ~PanelFixture() override
    {
        processor.reset();
        GuiResources::resetSharedSources();
    }

    Parameters& parameters() { return processor->getParameters(); }
    InstanceSettings& settings() { return processor->getInstanceSettings(); }
    PatchManager& patches() { return processor->getPatchManager(); }

    static juce::Image image (const juce::String& name) { return loadGuiImage (name); }

    float plain (const juce::String& id, int layer = 0) { return parameters().getParameterValue (id, layer); }

    /** Sets a parameter as the host or a controller would, and its tree as the framework's timer would. */
    void setPlain (const juce::String& id, float value, int layer = 0)
    {
        auto* parameter = parameters().getParameter (id, layer);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        auto& tree = parameters().getValueTreeState().getParameter (parameter->getParameterID()) != nullptr ? parameters().getValueTreeState()
                                                                                                          : parameters().getInternalValueTreeState();
        tree.getParameterAsValue (parameter->getParameterID()).setValue (parameter->convertFrom0to1 (parameter->getValue()));
    }

    bool locked (const juce::String& id, int layer = 0) { return parameters().isParameterLocked (id, layer); }

    /** A user's drag of a slider through the given values, snapped and wrapped in the drag
        notifications as the framework does for every user edit. */
    static void drag (juce::Slider& slider, std::initializer_list<double> values)
    {
        const juce::Slider::ScopedDragNotification gesture (slider);
        for (const auto value : values)
            slider.setValue (slider.snapValue (value, juce::Slider::absoluteDrag), juce::sendNotificationSync);
    }

    /** Writes a picture of the component, over a background image placed at `offset`, to the
        folder named by OSMIRA_PANEL_SNAPSHOTS (for looking at; nothing is compared). */
    std::unique_ptr<PluginProcessor> processor;

private:
    ScopedTestHome home;
};
} // namespace osmira::testing
