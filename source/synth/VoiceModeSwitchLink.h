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
    turns unison off, and turning unison on in Poly chooses Legato, each as one complete gesture so that
    hosts record it like a user edit. Values set by a patch or a host state are left as they are, so
    a restore is exact: a move is noted on the thread that makes it (where a restore is known as one)
    and answered on the message thread, unless a restore has set the switches since. The layer's
    engine applies the same rule on its own. Message thread; moves may come from any thread. */
class VoiceModeSwitchLink : private juce::AsyncUpdater
{
public:
    VoiceModeSwitchLink (Parameters& parameters, Enums::Layer layer);
    ~VoiceModeSwitchLink() override;

    /** A restore begins: moves not answered yet no longer count (a restore may leave a switch as
        it stands, so no change of its own tells the link). Any thread. */
    void forgetMoves() noexcept
    {
        voiceModeMoved = false;
        unisonMoved = false;
    }

private:
    struct Watcher : juce::AudioProcessorParameter::Listener
    {
        Watcher (VoiceModeSwitchLink& l, std::atomic<bool>& m) : link (l), moved (m) {}
        void parameterValueChanged (int, float) override;
        void parameterGestureChanged (int, bool) override {}

        VoiceModeSwitchLink& link;
        std::atomic<bool>& moved;
    };

    void handleAsyncUpdate() override;

    juce::RangedAudioParameter* voiceMode = nullptr;
    juce::RangedAudioParameter* unison = nullptr;
    std::atomic<bool> voiceModeMoved { false }, unisonMoved { false };
    Watcher voiceModeWatcher { *this, voiceModeMoved }, unisonWatcher { *this, unisonMoved };
    bool applying = false;
};
} // namespace osmira::synth
