#pragma once

#include "synth/MpeInstrument.h"
#include "synth/ModulationSource.h"
#include "synth/Voice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace osmira::synth
{
/** Hands per-note expression to a layer's voices: MPE pitch bend, pressure and timbre from the layer's
    MPE instrument (and, with MPE off, polyphonic aftertouch and channel pressure as note pressure), and
    channel pressure from the synthesiser. The layer-wide modulation source follows the latest value
    too. Audio thread only; every call takes the layer's voice lock (the MPE instrument calls while
    holding its own lock). */
class VoiceExpression : public juce::MPEInstrument::Listener
{
public:
    static constexpr int numVoices = 10;

    VoiceExpression (const juce::CriticalSection& voiceLock, const std::array<Voice*, numVoices>& voices,
                     const std::atomic<int>& polyphony, const MpeInstrument& instrument, ModulationSource& layerSource);

    /** Channel pressure 0 .. 127 that reached the synthesiser (MPE off, or the master channel). */
    void channelPressureChanged (int midiChannel, int value);

    /** At note start: the voice takes the note's id and its expression, and is no longer fresh.
        Nothing happens for an invalid note. */
    void applyNote (Voice& voice, const juce::MPENote& note);

    // juce::MPEInstrument::Listener
    void notePressureChanged (juce::MPENote note) override;
    void notePitchbendChanged (juce::MPENote note) override;
    void noteTimbreChanged (juce::MPENote note) override;

private:
    template <typename Function>
    void forVoicesPlaying (juce::uint16 noteId, bool withinPolyphony, Function&& function);

    const juce::CriticalSection& lock;
    const std::array<Voice*, numVoices>& voices;
    const std::atomic<int>& polyphony;
    const MpeInstrument& instrument;
    ModulationSource& layerSource;
};
} // namespace osmira::synth
