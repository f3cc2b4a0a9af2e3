#pragma once

#include "dsp/DawSyncHandler.h"
#include "HV_Shared_Lib/utils/ApproximatelyEqual.h"
#include "effects/LinearRamp.h"
#include "effects/MasterFxBase.h"
#include "effects/ParameterBinding.h"

#include <vector>

namespace osmira::dsp
{
/** Slot effect 5: an amplitude modulator driven by a table LFO with five waveforms, free (0.1..10 Hz) or
    synced to the host tempo, with depth and a stereo phase offset. Construction on the message thread;
    the rest, including tempo notifications, on the audio thread. */
class Tremolo : public MasterFxBase, public DawSyncHandler::Listener
{
public:
    static constexpr int tableSize = 65536;

    Tremolo (EffectParameterSource& parameters, DawSyncHandler& tempoSource);
    ~Tremolo() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** Restarts the modulation from its start (the layer reset). */
    void reset() override { phase = 0.0; }

    /** Audio thread: a synced rate follows the new tempo at once. */
    void tempoChanged (double bpm) override;

    /** Cycle length in seconds for a rate control value (free or synced at a tempo). */
    static double cycleSeconds (float value, bool synced, double bpm) noexcept;

    double getCycleSeconds() const noexcept { return cycleLength; }

private:
    void updateSettings();
    void setRate (float value, bool synced, bool force);
    float readWave (int waveform, int index) const noexcept;

    struct Follower
    {
        float current = 0.0f;
        float coefficient = 1.0f;
    };

    DawSyncHandler& tempoSource;
    std::vector<Follower> followers;
    double cycleLength = 0.0;
    double phaseIncrement = 0.0;
    double phase = 0.0; // 0 .. tableSize, in double so long cycles keep their length
    int waveform = 0;
    float lastRate = 0.5f;
    bool lastSync = false;
    LinearRamp depth, phaseOffset;
    ParameterBinding waveformBinding, rate, sync, depthBinding, phaseBinding;
};
} // namespace osmira::dsp
