/*
 * Runs two delay lines whose settings follow bound parameters, replacing the block with their wet
 * output and then mixing it with the stored dry signal. A changed parameter fires its callback,
 * which passes the value to the lines; both times go through setTime, which reads them as beats or
 * seconds according to the sync state. Tempo notifications run the time callbacks again, so the
 * bindings must be in place before the object registers as a listener.
 */
#include "effects/Delay.h"

#include <cmath>

namespace osmira::dsp
{
Delay::Delay (EffectParameterSource& parameters, DawSyncHandler& tempoHandler)
    : tempoSource (tempoHandler)
{
    for (auto& line : lines)
    {
        line.setHighPass (1.0, 1.0);
        line.setDamping (0.2);
        line.setFeedback (0.5);
    }
    bindParameters (parameters);
    tempoSource.addListener (this);
    timeUnit.setHostTempo (tempo.load());
}

Delay::~Delay()
{
    tempoSource.removeListener (this);
}

void Delay::bindParameters (EffectParameterSource& parameters)
{
    using Kind = ParameterBinding::Kind;
    timeLeft.bind (parameters, "DelayTimeL");
    timeRight.bind (parameters, "DelayTimeR");
    modulationFrequency.bind (parameters, "DelayModFreq");
    modulationDepth.bind (parameters, "DelayModDpth");
    highPass.bind (parameters, "DelayHp");
    feedback.bind (parameters, "DelayFb");
    levelBinding.bind (parameters, "DelayLevel");
    sync.bind (parameters, "DelaySync", Kind::toggle);
    crossFeed.bind (parameters, "DelayXfeed", Kind::toggle);

    timeLeft.onChange = [this] (float v) { setTime (0, v, true); };
    timeRight.onChange = [this] (float v) { setTime (1, v, true); };
    modulationFrequency.onChange = [this] (float v)
    {
        for (auto& line : lines)
            line.setModulationFrequency (v);
    };
    modulationDepth.onChange = [this] (float v)
    {
        for (auto& line : lines)
            line.setModulationDepth (0.25 * v);
    };
    highPass.onChange = [this] (float v)
    {
        // v = 0 gives a = b = 1, which leaves the signal as it is; v = 0.5 gives a = 0.875 and b =
        // 0.9375. This b holds the gain at the highest frequencies at 1.
        const auto a = 1.0 - (double) v * v * v;
        for (auto& line : lines)
            line.setHighPass (a, (1.0 + a) / 2.0);
    };
    // Damping is 0.3 up to a feedback of 0.5, then rises: 0.75 gives 0.35 and 1.0 gives 0.4.
    feedback.onChange = [this] (float v)
    {
        // Heavier feedback darkens the repeats a little more.
        const auto damping = v <= 0.5f ? 0.3 : 0.3 + 0.2 * (v - 0.5);
        for (auto& line : lines)
        {
            line.setFeedback (v);
            line.setDamping (damping);
        }
    };
    levelBinding.onChange = [this] (float v)
    {
        // While bypassed the level is only stored, since a new target would fade the delay back
        // in.
        level = v;
        if (! bypassed)
            setLevelTarget (v);
    };
    sync.onChange = [this] (float v)
    {
        timeUnit.setSynced (v != 0.0f);
        setTime (0, timeLeft.getValue(), true);
        setTime (1, timeRight.getValue(), true);
    };
    crossFeed.onChange = [this] (float v)
    {
        for (auto& line : lines)
            line.setCrossFeed (v != 0.0f);
    };
}

void Delay::setTime (int lineIndex, float value, bool glide)
{
    auto& line = lines[(size_t) lineIndex];
    // At 44100 Hz and 120 BPM half a beat is 11025 samples, reached with a jump; a free 0.25 s
    // gives the same length but may glide.
    if (timeUnit.isSynced())
        line.setDelayImmediate (sampleRate / (timeUnit.getTempo() / 60.0) * value);
    else
        line.setDelaySamples ((int) (sampleRate * value), glide);
}

void Delay::prepare (const juce::dsp::ProcessSpec& spec)
{
    AuxFxBase::prepare (spec);
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;

    const auto maximumDelay = (int) std::ceil (longestDelaySeconds * sampleRate);
    for (auto& line : lines)
    {
        // The lines need their ring size and rate before the bindings apply: the times are clamped
        // to the ring and the modulation step is derived from the rate.
        line.allocate (maximumDelay);
        line.setSampleRate (sampleRate);
    }

    lines[0].linkCrossSource (numChannels == 2 ? &lines[1] : nullptr);
    lines[1].linkCrossSource (numChannels == 2 ? &lines[0] : nullptr);

    applyAllBindings();
}

int Delay::getTailSamples() const noexcept
{
    auto longest = 0.0;
    for (const auto& line : lines)
        longest = std::max ({ longest, line.getDelay(), line.getCurrentDistance() });
    // Covers one pass through the longer line plus 50 ms; the feedback's further repeats are not
    // counted.
    return (int) std::ceil (longest) + (int) std::ceil (0.05 * sampleRate);
}

void Delay::reset()
{
    AuxFxBase::reset();
    for (auto& line : lines)
        line.clear();
    applyAllBindings();
}

void Delay::applyAllBindings()
{
    // Every setting takes its current value, and the times land at once: no glide from a stale distance.
    sync.apply();
    crossFeed.apply();
    modulationFrequency.apply();
    modulationDepth.apply();
    highPass.apply();
    feedback.apply();
    levelBinding.apply();
    timeLeft.apply();
    timeRight.apply();
    // The time callbacks above ask for a glide; these calls end it at the target.
    setTime (0, timeLeft.getValue(), false);
    setTime (1, timeRight.getValue(), false);
}

void Delay::updateBindings()
{
    sync.update();
    crossFeed.update();
    timeLeft.update();
    timeRight.update();
    modulationFrequency.update();
    modulationDepth.update();
    highPass.update();
    feedback.update();
    levelBinding.update();
}

void Delay::tempoChanged (double bpm)
{
    timeUnit.setHostTempo (bpm); // ignores tempi outside 1..999 BPM, which guards the division
    timeLeft.apply();
    timeRight.apply();
}

void Delay::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    updateBindings();

    // Returning only after the fade-out has finished keeps the level ramp from being cut short.
    if (bypassed && ! isLevelRamping())
        return;

    storeDry (context);

    auto& block = context.getOutputBlock();
    const auto samples = (int) block.getNumSamples();
    auto* left = block.getChannelPointer (0);
    auto* right = block.getNumChannels() >= 2 ? block.getChannelPointer (1) : nullptr;

    DelayLine::processBlock (lines[0], right != nullptr ? &lines[1] : nullptr, left, right, samples);

    mixWithDry (context);
}
} // namespace osmira::dsp
