#pragma once

#include "ComponentTestFixture.h"
#include "browser/PatchBrowser.h"
#include "panels/MainPanel.h"
#include "processor/PluginProcessor.h"

#include <memory>

namespace osmira::testing
{
/** A processor with the whole front panel laid out over it, announced to as the editor does once it
    is built: the active layer, then every instance setting. */
class FrontPanelFixture : public ComponentFixture
{
public:
    panels::MainPanel& openMainPanel()
    {
        browser = std::make_unique<components::PatchBrowser> (processor->getPatchManager());
        panel = std::make_unique<panels::MainPanel> (parameters(), processor->getUserSettings(), processor->getInstanceSettings(),
                                                     processor->getKeyboardState(), processor->getPatchManager(), *browser);
        panel->setBounds (0, 0, 2600, 1110);
        announceStartUp();
        return *panel;
    }

    void announceStartUp()
    {
        parameters().getActiveLayerManager().reannounceActiveLayer();
        auto& tree = settings();
        for (int i = 0; i < tree.getNumProperties(); ++i)
            tree.sendPropertyChangeMessage (tree.getPropertyName (i));
    }

    juce::ValueTree& settings() { return processor->getInstanceSettings().getTree(); }

    void setSetting (const juce::Identifier& property, const juce::var& value)
    {
        settings().setProperty (property, value, nullptr);
    }

    /** Top-left of a component in the front panel's space. */
    juce::Point<int> panelPosition (const juce::Component& component) const
    {
        return panel->getLocalPoint (&component, juce::Point<int>());
    }

    // Destroyed before the processor (the base class resets it in its destructor).
    std::unique_ptr<components::PatchBrowser> browser;
    std::unique_ptr<panels::MainPanel> panel;
};
} // namespace osmira::testing
