#pragma once

#include "HV_Shared_Lib/utils/TimeUnit.h"
#include "dsp/DawSyncHandler.h"
#include "effects/AuxFxBase.h"
#include "effects/DelayLine.h"
#include "effects/ParameterBinding.h"

#include <array>

namespace osmira::dsp
{
/** The first send effect of a layer's chain: two independent lines (left, right) with free times in
    seconds or synced times in beats, feedback with damping and high-pass, optional cross feedback, slow
    read modulation, and a level that scales the wet signal added to the dry one. Construction on the
    message thread; prepare and reset as the layer is prepared and reset; process, the parameter callbacks
    and tempoChanged on the audio thread. */
class Delay : public AuxFxBase, public DawSyncHandler::Listener
{
public:
    /** Longest delay a line holds: the longest synced time (four beats) down to 20 BPM, and every free
        time. Longer synced times (slower tempi) are held at this length. */
    static constexpr double longestDelaySeconds = 4.0 * 60.0 / 20.0;

    Delay (EffectParameterSource& parameters, DawSyncHandler& tempoSource);
    ~Delay() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;

    /** Called by the chain every block, switched on or off (a finished fade-out returns at once). */
    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    /** Audio thread, for a block the chain skips while the delay sleeps: the settings still follow
        their parameters. */
    void followParameters() { updateBindings(); }

    /** The longest time a sound can take from input to output now: the longer line's delay (current or
        gliding to), its modulation swing and a margin. */
    int getTailSamples() const noexcept;

    /** Audio thread (tempo notification): a synced time follows the new tempo at once. */
    void tempoChanged (double bpm) override;

    const DelayLine& getLine (int index) const noexcept { return lines[(size_t) index]; }
    bool isSynced() const noexcept { return timeUnit.isSynced(); }
    double getTempoInUse() const noexcept { return timeUnit.getTempo(); }

    /** The delay's musical time unit (sync state, tempo in use), for displays. Any thread. */
    halvane::varn::qlt::TimeUnit& getTimeUnit() noexcept { return timeUnit; }

private:
    void bindParameters (EffectParameterSource& parameters);
    void applyAllBindings();
    void updateBindings();
    void setTime (int lineIndex, float value, bool glide);

    DawSyncHandler& tempoSource;
    std::array<DelayLine, 2> lines;

    ParameterBinding timeLeft, timeRight, modulationFrequency, modulationDepth, highPass, feedback, levelBinding, sync,
        crossFeed;

    halvane::varn::qlt::TimeUnit timeUnit;
    double sampleRate = 44100.0;
    int numChannels = 2;
};
} // namespace osmira::dsp
