#pragma once

#include "utils/Enums.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace osmira
{
class Parameters;
}

namespace osmira::synth
{
/** Keeps a layer's "ControlsPolyMode" and "ControlsUnison" apart on the parameter side: choosing Poly
    turns unison off, and turning unison on in Poly chooses Legato, so that hosts record the answer
    like a user edit. Values set by a patch or a host state are left as they are, so a restore is
    exact: a move is noted on the thread that makes it (where a restore is known as one) and answered
    on the message thread, unless a restore has set the switches since.

    The host always hears the answer. A move made by the instrument's own control (inside its
    gesture) is answered at once, as one complete gesture. Any other move on the message thread may
    be the host's own parameter call, inside which plug-in wrappers pass no edit on to the host: the
    instrument answers at once, and the answered switch's value is told to the host again, as one
    complete gesture, once that call has returned. Moves from other threads are answered later on the
    message thread, as one complete gesture. The layer's engine applies the same rule on its own.
    Message thread; moves may come from any thread. */
class VoiceModeSwitchLink : private juce::AsyncUpdater
{
public:
    VoiceModeSwitchLink (Parameters& parameters, Enums::Layer layer);
    ~VoiceModeSwitchLink() override;

    /** A restore begins: moves not answered yet no longer count (a restore may leave a switch as
        it stands, so no change of its own tells the link), and answers not told to the host yet are
        dropped (the restore gives the host every value itself). Any thread. */
    void forgetMoves() noexcept
    {
        voiceModeMoved = false;
        unisonMoved = false;
        voiceModeToTell = false;
        unisonToTell = false;
    }

private:
    struct Watcher : juce::AudioProcessorParameter::Listener
    {
        Watcher (VoiceModeSwitchLink& l, std::atomic<bool>& m) : link (l), moved (m) {}
        void parameterValueChanged (int, float) override;
        void parameterGestureChanged (int, bool gestureIsStarting) override;

        VoiceModeSwitchLink& link;
        std::atomic<bool>& moved;
        bool editing = false; // message thread: the instrument's own control holds a gesture open
    };

    enum class HostHears { withTheAnswer, afterTheCallReturns };

    void answer (HostHears when);
    void tellHost (juce::RangedAudioParameter& parameter);
    void handleAsyncUpdate() override;

    juce::RangedAudioParameter* voiceMode = nullptr;
    juce::RangedAudioParameter* unison = nullptr;
    std::atomic<bool> voiceModeMoved { false }, unisonMoved { false };
    std::atomic<bool> voiceModeToTell { false }, unisonToTell { false };
    Watcher voiceModeWatcher { *this, voiceModeMoved }, unisonWatcher { *this, unisonMoved };
    bool applying = false; // message thread: the link is changing a switch itself
};
} // namespace osmira::synth
