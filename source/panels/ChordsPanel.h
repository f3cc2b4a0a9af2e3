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
/** The keyboard side's chord page, titled with the edited layer's letter in its colour; its controls
    dim while the edited layer's chord generator is off, and strum is disabled while the arpeggiator
    runs before the chords, where it has no effect. Message thread. */
class ChordsPanel : public MidiLearnAlphaPanel, public ActiveLayerManager::LayerListener
{
public:
    explicit ChordsPanel (Parameters& parameters);
    ~ChordsPanel() override;

    void resized() override;
    /** A tabbed component adds a page only while it shows it: lay it out again in panel space then. */
    void parentHierarchyChanged() override;
    void setControlsAlpha (float alpha) override;
    /** When learn mode ends the strum control returns to the alpha of its last refresh (half while
        it is disabled), not to the section's. */
    void midiLearnModeChanged (bool learnOn) override;
    void activeLayerChanged (int layer) override;

private:
    void bindLayerParameters (int layer);
    void onChordsEnableChanged (float value);
    void onArpEnableChanged (float value);
    void onPositionChanged (float value);
    void refreshStrum();

    Parameters& parameters;

public:
    juce::Label title;
    components::Image background;
    components::Labeled<components::Dropdown> chordType;
    components::ToggleButton enable;
    components::Labeled<components::Slider> strum;
    components::Stepped<components::Slider> position;

private:
    halvane::AsyncAudioParameterListener enableListener;
    halvane::AsyncAudioParameterListener arpListener;
    halvane::AsyncAudioParameterListener positionListener;
    bool arpOn = true;
    bool positionAtZero = true;
    float strumAlpha = 1.0f;
};
} // namespace osmira::panels
