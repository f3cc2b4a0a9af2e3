#pragma once

namespace halvane { class MidiCCManager; }

namespace osmira
{
class Parameters;
}

namespace osmira::helpers
{
/** The MIDI controller manager of the instance that owns these parameters; null when they belong to
    another kind of processor. */
halvane::MidiCCManager* getMidiCCManager (Parameters& parameters);
} // namespace osmira::helpers
