#include "MpeInstrument.h"

namespace osmira::synth
{
MpeInstrument::MpeInstrument()
{
    juce::MPEZoneLayout layout;
    layout.setLowerZone (numMemberChannels, perNotePitchBendRange, masterPitchBendRange);
    setZoneLayout (layout);
    setMpeEnabled (false);
}

void MpeInstrument::setMpeEnabled (bool on)
{
    if (on == isMpeEnabled())
        return;

    if (on)
    {
        juce::MPEZoneLayout layout;
        layout.setLowerZone (numMemberChannels, perNotePitchBendRange, masterPitchBendRange);
        setZoneLayout (layout);
        setPressureTrackingMode (lastNotePlayedOnChannel);
    }
    else
    {
        enableLegacyMode (legacyPitchBendRange, juce::Range<int> (1, 17));
        setPressureTrackingMode (allNotesOnChannel);
    }
}
} // namespace osmira::synth
