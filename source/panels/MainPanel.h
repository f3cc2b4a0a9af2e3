#pragma once

#include "components/Keyboard.h"
#include "components/KeyboardSplit.h"
#include "components/Slider.h"
#include "components/ToggleButton.h"
#include "components/TopLevel.h"
#include "browser/PatchBrowser.h"
#include "panels/AmplifierPanel.h"
#include "panels/FilterPanel.h"
#include "panels/KeyboardSidePanel.h"
#include "panels/LayersPanel.h"
#include "panels/LfoPanel.h"
#include "panels/MixerPanel.h"
#include "panels/ModulationPanel.h"
#include "panels/Osc1Panel.h"
#include "panels/Osc2Panel.h"
#include "panels/PolyModPanel.h"
#include "panels/VoicingPanel.h"
#include "panels/WheelModPanel.h"

namespace halvane
{
class MidiKeyboardState;
}

namespace osmira
{
class InstanceSettings;
class PatchManager;
class UserSettings;
} // namespace osmira

namespace osmira::panels
{
/** The synthesizer's front panel: every section, the keyboard with its split thumb and the master
    controls, each at a fixed place. Its coordinates are the panel space in which every control of the
    sections is placed, whatever bounds the panel is given. Message thread. */
class MainPanel : public components::TopLevel, public juce::Component
{
public:
    MainPanel (Parameters& parameters, UserSettings& userSettings, InstanceSettings& instanceSettings,
               halvane::MidiKeyboardState& keyboardState, osmira::PatchManager& patchManager,
               components::PatchBrowser& patchBrowser);
    ~MainPanel() override;

    void resized() override;

    components::Slider vintage;
    components::ToggleButton release;
    components::ToggleButton hold;
    components::Slider masterVolume;
    components::Keyboard keyboard;
    components::KeyboardSplit splitThumb;
    PolyModPanel polyMod;
    LfoPanel lfo;
    WheelModPanel wheelMod;
    Osc1Panel osc1;
    Osc2Panel osc2;
    MixerPanel mixer;
    FilterPanel filter;
    ModulationPanel modulation;
    AmplifierPanel amplifier;
    VoicingPanel voicing;
    LayersPanel layers;
    KeyboardSidePanel keyboardSide;
};
} // namespace osmira::panels
