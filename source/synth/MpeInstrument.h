#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace osmira::synth
{
/** One layer's MPE note tracker. With MPE off it runs in the framework's legacy mode, so channel
    pressure and polyphonic aftertouch still reach the right notes. */
class MpeInstrument : public juce::MPEInstrument
{
public:
    static constexpr int numMemberChannels = 15;
    static constexpr int perNotePitchBendRange = 48;
    static constexpr int masterPitchBendRange = 2;
    static constexpr int legacyPitchBendRange = 2;

    /** Built with the MPE layout and switched off at once. */
    MpeInstrument();

    /** Switches between the MPE zone layout and legacy mode; nothing happens when MPE is already in
        the requested state (on exactly when legacy mode is off). Audio thread, once per sub-block. */
    void setMpeEnabled (bool on);

    bool isMpeEnabled() const { return ! isLegacyModeEnabled(); }
};
} // namespace osmira::synth
