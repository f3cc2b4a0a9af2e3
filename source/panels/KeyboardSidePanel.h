#pragma once

#include "components/IncButton.h"
#include "components/LockOverlay.h"
#include "components/SegmentDisplay.h"
#include "components/Slider.h"
#include "components/ToggleButton.h"
#include "components/ToggleButtonWithLed.h"
#include "panels/ArpPanel.h"
#include "panels/ChordsPanel.h"
#include "panels/PitchModPanel.h"

namespace osmira
{
class InstanceSettings;
}

namespace osmira::panels
{
/** The block left of the keyboard: bend ranges with their lock, octave LEDs and pan controls above,
    and below one of three pages chosen by "keyboardSideTab": the wheels, the arpeggiator or the chord
    generator. The Arp and Chord tabs light an LED per layer whose section is on. The bend-range lock
    is the instance setting "pitchBendLock", which the processor applies to both layers; this panel
    shows and switches it. Message thread. */
class KeyboardSidePanel : public juce::Component, private juce::ValueTree::Listener
{
public:
    KeyboardSidePanel (Parameters& parameters, InstanceSettings& instanceSettings);
    ~KeyboardSidePanel() override;

    void resized() override;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    Parameters& parameters;
    juce::ValueTree settings;

public:
    juce::TabbedComponent tabs{juce::TabbedButtonBar::TabsAtTop};
    components::ToggleButton controlSelector;
    components::ToggleButtonWithLayerLeds arpSelector;
    components::ToggleButtonWithLayerLeds chordSelector;
    components::SegmentDisplay lowerBendRange;
    components::SegmentDisplay upperBendRange;
    components::LockOverlay lowerLockOverlay;
    components::LockOverlay upperLockOverlay;
    components::ToggleButton bendRangeLock;
    components::OctaveLeds octaveLeds;
    components::IncButton panMode;
    components::Slider panSpread;
    PitchModPanel wheelPage;
    ArpPanel arpPage;
    ChordsPanel chordPage;
};
} // namespace osmira::panels
