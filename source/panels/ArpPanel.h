#pragma once

#include "HV_Shared_Lib/parameters/AsyncAudioParameterListener.h"
#include "components/Dropdown.h"
#include "components/Image.h"
#include "components/Labeled.h"
#include "components/ToggleButton.h"
#include "panels/MidiLearnAlphaPanel.h"
#include "parameters/ActiveLayerManager.h"

namespace osmira::panels
{
/** The keyboard side's arpeggiator page, titled with the edited layer's letter in its colour; its
    controls dim to half opacity while the edited layer's arpeggiator is off. Message thread. */
class ArpPanel : public MidiLearnAlphaPanel, public ActiveLayerManager::LayerListener
{
public:
    explicit ArpPanel (Parameters& parameters);
    ~ArpPanel() override;

    void resized() override;
    /** A tabbed component adds a page only while it shows it: lay it out again in panel space then. */
    void parentHierarchyChanged() override;
    void setControlsAlpha (float alpha) override;
    void activeLayerChanged (int layer) override;

    /** "A" for layer 1, "B" for any other, and the colour of that layer. */
    static juce::String getLayerLetter (int layer);
    static juce::Colour getLayerColour (int layer);

private:
    void onArpEnableChanged (float value);

    Parameters& parameters;

public:
    juce::Label title;
    components::Image background;
    components::ToggleButton enable;
    components::Labeled<components::Dropdown> rate;
    components::Labeled<components::Dropdown> octaveRange;
    components::Labeled<components::Slider> gateLength;
    components::Labeled<components::Slider> swing;
    components::Labeled<components::Dropdown> mode;
    components::Labeled<components::Dropdown> pattern;
    components::Labeled<components::Slider> chance;

private:
    halvane::AsyncAudioParameterListener enableListener;
    bool sectionEnabled = true;
};
} // namespace osmira::panels
