#pragma once

#include "dsp/DawSyncHandler.h"
#include "effects/MasterFxBase.h"
#include "effects/ParameterBinding.h"
#include "effects/PhaserCore.h"

namespace osmira::dsp
{
/** Slot effect 2: a 6- or 12-stage phaser per channel swept by a sine LFO, free (0.1..5 Hz) or synced to
    the host tempo by the phaser's own 11-length list. It blends internally, so its slot mix stays 1.
    Construction on the message thread; the rest on the audio thread. The layer reset leaves it alone. */
class PhaserFx : public MasterFxBase, public DawSyncHandler::Listener
{
public:
    PhaserFx (EffectParameterSource& parameters, DawSyncHandler& tempoSource);
    ~PhaserFx() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** Free: 0.1 + 4.9 v Hz. Synced: the length in beats at index round-half-even(10 v) of the phaser
        list (0 outside it). */
    static float getRateFromValue (float value, bool synced) noexcept;

    /** The sweep rate now in use (Hz). */
    float getRateHz() const noexcept { return settings.rate; }
    const PhaserCore& getCore (int channel) const noexcept { return channel == 0 ? left : right; }

private:
    void updateSettings();

    DawSyncHandler& tempoSource;
    PhaserSettings settings;
    PhaserCore left { settings }, right { settings };
    ParameterBinding depth, poles, centre, res, sync, rate, mixBinding;
};
} // namespace osmira::dsp
