/*
 * Routes expression values to the layer-wide modulation source and to the voices they concern.
 * Each handler takes the voice lock; pressure and timbre go to the layer source first, while pitch
 * bend goes to voices alone. The layer source follows the instrument's MPE switch, whereas a voice
 * follows the switch in its own settings. Channel pressure finds voices by MIDI channel, note
 * expression by MPE note id.
 */
#include "synth/VoiceExpression.h"

namespace osmira::synth
{
VoiceExpression::VoiceExpression (const juce::CriticalSection& voiceLock, const std::array<Voice*, numVoices>& voicesToUse,
                                  const std::atomic<int>& polyphonyToUse, const MpeInstrument& mpeInstrument,
                                  ModulationSource& source)
    : lock (voiceLock), voices (voicesToUse), polyphony (polyphonyToUse), instrument (mpeInstrument), layerSource (source)
{
}

// The caller must hold the lock. Several voices may share an id and each gets the call; empty
// slots are passed over. With a polyphony of 4, the limited form looks at slots 0 to 3.
template <typename Function>
void VoiceExpression::forVoicesPlaying (juce::uint16 noteId, bool withinPolyphony, Function&& function)
{
    const auto count = withinPolyphony ? juce::jlimit (0, numVoices, polyphony.load()) : numVoices;
    for (int i = 0; i < count; ++i)
        if (auto* voice = voices[(size_t) i]; voice != nullptr && voice->getMpeNoteId() == noteId)
            function (*voice);
}

void VoiceExpression::channelPressureChanged (int midiChannel, int value)
{
    const juce::ScopedLock sl (lock);

    const auto b = (float) juce::jlimit (0, 127, value) / 127.0f;
    // One 7-bit step is 129 of the 14-bit steps: 64 becomes 8256, and p is 8256 / 16383, about
    // 0.504.
    const auto v = (int) std::nearbyint (b * 16383.0f); // ties to even, as the 14-bit value
    const auto p = (float) v / 16383.0f;

    if (instrument.isMpeEnabled())
        layerSource.setPressure (b, false);
    else
        layerSource.set (ModulationSource::aftertouch, b, true);

    const auto count = juce::jlimit (0, numVoices, polyphony.load());
    for (int i = 0; i < count; ++i)
    {
        auto* voice = voices[(size_t) i];
        if (voice == nullptr || ! voice->isPlayingChannel (midiChannel))
            continue;

        auto& source = voice->getModulationSource();
        // The two flags run opposite ways: setPressure is given the fresh state and set its
        // negation, so a fresh voice jumps on either path.
        if (voice->getSettings().mpeEnabled)
            source.setPressure (p, voice->isFresh());
        else
            source.set (ModulationSource::aftertouch, p, ! voice->isFresh());
    }
}

void VoiceExpression::applyNote (Voice& voice, const juce::MPENote& note)
{
    // An invalid note leaves the voice's old id and its fresh mark in place.
    if (! note.isValid())
        return;

    const juce::ScopedLock sl (lock);
    voice.setMpeNoteId (note.noteID);
    voice.setMpePressure (note);
    if (voice.getSettings().mpeEnabled)
    {
        voice.setMpePitchbend (note);
        voice.setMpeTimbre (note);
    }
    // Cleared last, because the setters above read the mark to decide between jumping and ramping.
    voice.clearFreshMark();
}

void VoiceExpression::notePressureChanged (juce::MPENote note)
{
    const juce::ScopedLock sl (lock);

    const auto x = note.pressure.asUnsignedFloat();
    if (instrument.isMpeEnabled())
        layerSource.setPressure (x, false);
    else
        layerSource.set (ModulationSource::aftertouch, x, true);

    forVoicesPlaying (note.noteID, true, [&] (Voice& voice) { voice.setMpePressure (note); });
}

void VoiceExpression::notePitchbendChanged (juce::MPENote note)
{
    const juce::ScopedLock sl (lock);
    forVoicesPlaying (note.noteID, false, [&] (Voice& voice) { voice.setMpePitchbend (note); });
}

void VoiceExpression::noteTimbreChanged (juce::MPENote note)
{
    const juce::ScopedLock sl (lock);
    layerSource.set (ModulationSource::timbre, note.timbre.asUnsignedFloat(), true);
    forVoicesPlaying (note.noteID, false, [&] (Voice& voice) { voice.setMpeTimbre (note); });
}
} // namespace osmira::synth
