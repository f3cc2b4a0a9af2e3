#pragma once

#include "HV_Shared_Lib/midi/MidiCCManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace osmira::panels
{
/** Base of section panels whose controls are dimmed while their section is off: the derived panel keeps
    the alpha its state asks for (1.0 active, 0.5 inactive), and while MIDI learn is on every control is
    shown at full opacity so it can be seen and assigned. Message thread. */
class MidiLearnAlphaPanel : public juce::Component, public halvane::MidiCCManager::Listener
{
public:
    explicit MidiLearnAlphaPanel (halvane::MidiCCManager& manager);
    ~MidiLearnAlphaPanel() override;

    /** Sets the opacity of the derived panel's own controls. */
    virtual void setControlsAlpha (float alpha) = 0;

    void midiLearnModeChanged (bool learnOn) override;

    float getStoredAlpha() const noexcept { return storedAlpha; }

protected:
    bool isLearnModeOn() const noexcept { return midiCCManager.isLearning(); }

    float storedAlpha = 1.0f;
    halvane::MidiCCManager& midiCCManager;
};
} // namespace osmira::panels
