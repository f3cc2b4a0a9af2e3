/*
 * Keeps the opacity a section asks for apart from the one on screen: a change made during learn
 * mode is just stored, and leaving learn mode shows it.
 */
#include "panels/MidiLearnAlphaPanel.h"

namespace osmira::panels
{
MidiLearnAlphaPanel::MidiLearnAlphaPanel (halvane::MidiCCManager* manager) : ccManager (manager)
{
    if (ccManager != nullptr)
        ccManager->addListener (this);
}

MidiLearnAlphaPanel::~MidiLearnAlphaPanel()
{
    if (ccManager != nullptr)
        ccManager->removeListener (this);
}

void MidiLearnAlphaPanel::midiLearnModeChanged (bool learnOn)
{
    if (learnOn)
        setControlsAlpha (1.0f);
    else if (!isLearning())
        setControlsAlpha (storedAlpha);
}

void MidiLearnAlphaPanel::applySectionAlpha (float alpha)
{
    storedAlpha = alpha;
    if (!isLearning())
        setControlsAlpha (alpha);
}

bool MidiLearnAlphaPanel::setSectionEnabled (bool on)
{
    // A repeated state returns before the alpha is applied again, so callers can act on real
    // changes.
    if (on == sectionEnabled)
        return false;
    sectionEnabled = on;
    applySectionAlpha (on ? 1.0f : 0.5f);
    return true;
}
} // namespace osmira::panels
