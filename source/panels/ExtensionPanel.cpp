/*
 * Builds five sub-panels and sets them side by side. Each panel after the first takes its left
 * edge from the right edge of the one before it, so the panels must have their sizes before the
 * row is laid out.
 */
#include "panels/ExtensionPanel.h"

namespace osmira::panels
{
ExtensionPanel::ExtensionPanel (Parameters& parameters, InstanceSettings& instanceSettings, PatchManager& patchManager,
                                ::AlertManager& alertManager, dsp::DawSyncHandler& dawSyncHandler)
    : xmodPanel (parameters, instanceSettings, patchManager, alertManager, dawSyncHandler),
      slot1 (parameters, instanceSettings, InstanceSettings::lockFx1, "FxSlot1EnableA", "FxSlot1EnableB", "FxSlot1"),
      slot2 (parameters, instanceSettings, InstanceSettings::lockFx2, "FxSlot2EnableA", "FxSlot2EnableB", "FxSlot2"),
      delayPanel (parameters, instanceSettings),
      reverbPanel (parameters, instanceSettings)
{
    // Children added later are drawn in front, so the background and separator must come first.
    for (juce::Component* child : std::initializer_list<juce::Component*> { &background, &separator, &xmodPanel, &slot1, &slot2, &delayPanel, &reverbPanel })
        addAndMakeVisible (child);
}

void ExtensionPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    background.setTopLeftPosition (0, 0);
    separator.setBounds (16, 6, std::max (0, w - 32), std::max (0, h - 12));
    xmodPanel.setTopLeftPosition (16, 6);
    slot1.setTopLeftPosition (xmodPanel.getRight() + 4, 6);
    // A slot sets itself to 270 pixels wide, so this one starts 270 to the right of slot1.
    slot2.setTopLeftPosition (slot1.getRight(), 6);
    delayPanel.setTopLeftPosition (slot2.getRight(), 6);
    reverbPanel.setTopLeftPosition (delayPanel.getRight(), 6);
}
} // namespace osmira::panels
