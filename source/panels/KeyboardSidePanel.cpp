/*
 * Puts the bend, octave and pan controls over a tab component that fills the whole panel and holds
 * three pages. A change of keyboardSideTab in the instance settings tree reaches
 * valueTreePropertyChanged, which turns it into a tab index. The same tree carries the bend-range
 * lock, whose starting state is read in the constructor once the overlays are added.
 */
#include "panels/KeyboardSidePanel.h"

#include "parameters/Parameters.h"
#include "processor/InstanceSettings.h"

namespace osmira::panels
{
using components::ToggleButton;

KeyboardSidePanel::KeyboardSidePanel (Parameters& params, InstanceSettings& instanceSettings)
    : parameters (params), settings (instanceSettings.getTree()),
      controlSelector (InstanceSettings::keyboardSideTab, ToggleButton::Control, settings, 0),
      arpSelector (0, ToggleButton::Arp, settings, 1), chordSelector (1, ToggleButton::Chord, settings, 2),
      lowerBendRange ("PitchBendLower", 1, params), upperBendRange ("PitchBendUpper", 1, params),
      lowerLockOverlay (InstanceSettings::pitchBendLock, settings, {}, 4.0f),
      upperLockOverlay (InstanceSettings::pitchBendLock, settings, {}, 4.0f),
      bendRangeLock (InstanceSettings::pitchBendLock, ToggleButton::Lock, settings), octaveLeds ("OctaveTranspose", params),
      panMode ("PanMode", 0, params), panSpread ("PanSpread", components::Slider::KnobBlackLeft, params), wheelPage (params), arpPage (params),
      chordPage (params)
{
    // A ValueTree is a handle on shared data and its listeners belong to the handle, so the same
    // member is used here and in the destructor.
    settings.addListener (this);
    arpSelector.bindLayerLeds (parameters, "ArpEnable");
    chordSelector.bindLayerLeds (parameters, "ChordsEnable");

    const auto transparent = juce::Colours::transparentBlack;
    // The order gives the indexes 0, 1 and 2 that keyboardSideTab selects. Passing false keeps the
    // tab component from deleting the pages, which are members of this class.
    tabs.addTab ("Control", transparent, &wheelPage, false);
    tabs.addTab ("Arp", transparent, &arpPage, false);
    tabs.addTab ("Chord", transparent, &chordPage, false);
    tabs.setTabBarDepth (0);
    tabs.setOutline (0);
    tabs.repaint();

    addAndMakeVisible (tabs);
    // Added after the tabs, which cover the whole panel and would otherwise take the clicks. The
    // overlays follow the bend ranges so as to lie in front of them, and the lock follows the
    // overlays.
    for (auto* child : std::initializer_list<juce::Component*>{&controlSelector, &arpSelector, &chordSelector, &lowerBendRange,
                                                               &upperBendRange, &lowerLockOverlay, &upperLockOverlay,
                                                               &bendRangeLock, &octaveLeds, &panMode, &panSpread})
        addAndMakeVisible (child);

    // The overlays follow the lock from now on; they start as it stands.
    const auto locked = (int)settings[InstanceSettings::pitchBendLock] == 1;
    // The loop above has just made both overlays visible, so this has to come after it.
    lowerLockOverlay.setVisible (locked);
    upperLockOverlay.setVisible (locked);
}

KeyboardSidePanel::~KeyboardSidePanel()
{
    settings.removeListener (this);
}

void KeyboardSidePanel::resized()
{
    tabs.setBounds (getLocalBounds());
    controlSelector.setGlobalPosition (40, 718);
    arpSelector.setGlobalPosition (140, 718);
    chordSelector.setGlobalPosition (228, 718);
    lowerBendRange.setGlobalPosition (184, 769);
    lowerBendRange.updateModulationOverlayBounds();
    upperBendRange.setGlobalPosition (274, 769);
    upperBendRange.updateModulationOverlayBounds();
    // Copies the bend ranges' bounds, so those must be in place first.
    lowerLockOverlay.setBounds (lowerBendRange.getBounds());
    upperLockOverlay.setBounds (upperBendRange.getBounds());
    bendRangeLock.setGlobalPosition (253, 781);
    octaveLeds.setGlobalPosition (180, 873);
    panMode.setGlobalPosition (189, 982);
    panSpread.setGlobalPosition (239, 951);
}

void KeyboardSidePanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // "pitchBendLock" reaches the parameters through the processor, for both layers and without an
    // editor; here it only moves the overlays and the switch, which follow it by themselves.
    if (tree == settings && property == InstanceSettings::keyboardSideTab)
        tabs.setCurrentTabIndex ((int)tree[property]);
}
} // namespace osmira::panels
