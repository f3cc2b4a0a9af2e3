#include "panels/MidiLearnAlphaPanel.h"

namespace osmira::panels
{
MidiLearnAlphaPanel::MidiLearnAlphaPanel (halvane::MidiCCManager& manager) : midiCCManager (manager)
{
    midiCCManager.addListener (this);
}

MidiLearnAlphaPanel::~MidiLearnAlphaPanel()
{
    midiCCManager.removeListener (this);
}

void MidiLearnAlphaPanel::midiLearnModeChanged (bool learnOn)
{
    if (learnOn)
        setControlsAlpha (1.0f);
    else if (! midiCCManager.isLearning())
        setControlsAlpha (storedAlpha);
}
} // namespace osmira::panels
