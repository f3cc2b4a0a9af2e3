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

    /** A page title ("ARPEGGIO", "CHORD") in the title font, named after its word. */
    static void setUpTitle (juce::Label& title, const juce::String& word);
    /** The word, a space and "A" for layer 1 or "B" for any other, in that layer's colour. */
    static void showLayerInTitle (juce::Label& title, const juce::String& word, int layer);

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
};
} // namespace osmira::panels
