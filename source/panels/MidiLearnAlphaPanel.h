#pragma once

#include "HV_Shared_Lib/midi/MidiCCManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace osmira::panels
{
/** Base of a section whose controls are dimmed while the section is switched off. It keeps the alpha
    the section asks for and shows every control fully while MIDI learn is on, so each can be seen and
    assigned. Message thread. */
class MidiLearnAlphaPanel : public juce::Component, public halvane::MidiCCManager::Listener
{
public:
    /** Without a manager (a processor of another kind) learn mode never comes. */
    explicit MidiLearnAlphaPanel (halvane::MidiCCManager* manager);
    ~MidiLearnAlphaPanel() override;

    /** Sets the opacity of the section's own controls. */
    virtual void setControlsAlpha (float alpha) = 0;

    void midiLearnModeChanged (bool learnOn) override;

    float getStoredAlpha() const noexcept { return storedAlpha; }

protected:
    /** Stores the section's alpha and shows it unless learn mode is on. */
    void applySectionAlpha (float alpha);
    /** Full opacity while the section is on, half while it is off; false when the state is unchanged. */
    bool setSectionEnabled (bool on);
    bool isSectionEnabled() const noexcept { return sectionEnabled; }
    bool isLearning() const noexcept { return ccManager != nullptr && ccManager->isLearning(); }

    float storedAlpha = 1.0f;
    bool sectionEnabled = true;
    halvane::MidiCCManager* ccManager;
};
} // namespace osmira::panels
