/*
 * Produces one smoothed LFO value per sample for a layer and mixes it with filtered noise into the
 * wheel modulation that voices read. The rate setters turn knob positions, sample rate and tempo
 * into phase increments; render then walks the wave tables with those increments and fills the
 * buffer, and the wheel-modulation calls read that buffer afterwards by sample index. A tempo
 * change arrives through tempoChanged and only recomputes the increments, so the phases run on
 * without a jump. Prepare has to come before rendering, since it sizes the buffer and supplies the
 * sample rate.
 */
#include "dsp/LFO.h"

#include "HV_Shared_Lib/dsp/RandomSource.h"
#include "HV_Shared_Lib/utils/ApproximatelyEqual.h"
#include "parameters/Parameters.h"
#include "parameters/ScalingCurves.h"
#include "parameters/ValueTextTables.h"

#include <cmath>

namespace osmira::dsp
{
namespace
{
    /** The LFO's three waves over one cycle of 65536 entries, built once per process and only read
        afterwards (768 KiB shared by every layer of every instance). */
    struct WaveTables
    {
        std::vector<float> ramp, triangle, square;

        WaveTables()
            : ramp (LFO::tableSize), triangle (LFO::tableSize), square (LFO::tableSize)
        {
            // Dividing by tableSize leaves out the end point, which is entry 0 of the next cycle.
            // A quarter of the way in (i = 16384, x = 0.25) the ramp holds 0.5, the triangle 0 and
            // the square 2; halfway they hold 1, 1 and 0.
            for (int i = 0; i < LFO::tableSize; ++i)
            {
                const auto x = static_cast<float> (i) / static_cast<float> (LFO::tableSize);
                const auto index = static_cast<size_t> (i);
                ramp[index] = 2.0f * x;                                                     // 0 up to just below 2
                triangle[index] = x <= 0.5f ? std::abs (4.0f * x) - 1.0f : 1.0f - std::abs (4.0f * x - 2.0f); // -1 .. 1 .. -1
                square[index] = x < 0.5f ? 2.0f : 0.0f;
            }
        }
    };

    const WaveTables& getWaveTables()
    {
        // Built on the first call under the language's guard for local statics; the tables then
        // stay in place, so the raw pointers each LFO keeps remain valid.
        static const WaveTables tables;
        return tables;
    }

    constexpr double fullCycle = LFO::tableSize;
    constexpr float knobScaleTop = 127.0f;
} // namespace

LFO::LFO (DawSyncHandler& handler) : tempoHandler (handler)
{
    // Entries the list does not supply stay at 0 beats, which computeCycleLength turns into a
    // one-sample cycle.
    const auto lengths = tables::getSyncNoteLengthsInBeats();
    jassert (lengths.size() == numSyncLengths);
    for (int i = 0; i < numSyncLengths && i < lengths.size(); ++i)
        syncLengths[static_cast<size_t> (i)] = lengths[i];

    // Built here, on the message thread, never first on the audio thread.
    const auto& tables = getWaveTables();
    rampTable = tables.ramp.data();
    triangleTable = tables.triangle.data();
    squareTable = tables.square.data();
    // Registered last: from here on the audio thread may call tempoChanged, which reads
    // syncLengths. Registration stores the current tempo but does not call tempoChanged; the rates
    // are computed in prepare.
    tempoHandler.addListener (this);
}

LFO::~LFO()
{
    // Waits for a notification that is still running on another thread, so tempoChanged cannot
    // reach a partly destroyed LFO.
    tempoHandler.removeListener (this);
}

void LFO::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    // At least one entry, so index clamping has a valid range even for a block size of zero.
    buffer.assign (static_cast<size_t> (std::max (1, maximumBlockSize)), 0.0f);
    // Forced, because the knob positions are unchanged while the sample rate behind the increments
    // may not be.
    setFrequency (rateValue, true);
    setSampleAndHoldRate (holdRateValue, true);
}

double LFO::getTempo() const noexcept
{
    // This is the listener's own copy of the tempo, written by the handler, not a query to the
    // handler.
    const auto bpm = tempo.load();
    return std::isfinite (bpm) && bpm > 0.0 ? bpm : DawSyncHandler::defaultTempo;
}

double LFO::computeCycleLength (float value) const noexcept
{
    double cycle = 0.0;

    if (synced)
    {
        const auto k = Parameters::getLfoSyncIndex (value);
        const auto beats = k >= 0 && k < numSyncLengths ? static_cast<double> (syncLengths[static_cast<size_t> (k)]) : 0.0;
        // One beat at 120 BPM and 48000 Hz gives 60 / 120 * 1 * 48000 = 24000 samples, hence a
        // phase increment of about 2.73 table entries.
        cycle = 60.0 / getTempo() * beats * sampleRate;
    }
    else
    {
        const auto hertz = static_cast<double> (utils::scaling::lfoRateTable.processSample (value * knobScaleTop));
        cycle = hertz > 0.0 ? sampleRate / hertz : 0.0;
    }

    // A cycle shorter than a sample (or no rate at all before preparation) is taken as one sample.
    return std::isfinite (cycle) ? std::max (cycle, 1.0) : 1.0;
}

void LFO::setFrequency (float value, bool force)
{
    // Only NaN differs from itself; it is replaced by 0 here, before it could spread into the
    // cycle length and the phase.
    const auto v = juce::jlimit (0.0f, 1.0f, value == value ? value : 0.0f);
    if (! force && halvane::approximatelyEqual (v, rateValue))
        return;

    rateValue = v;
    cycleLength = computeCycleLength (v);
    phaseIncrement = fullCycle / cycleLength;
}

void LFO::setSampleAndHoldRate (float value, bool force)
{
    const auto v = value == value ? value : 0.0f;
    if (! force && halvane::approximatelyEqual (v, holdRateValue))
        return;

    holdRateValue = v;
    holdStepLength = computeCycleLength (v);
    holdIncrement = fullCycle / holdStepLength;
}

void LFO::setSync (bool shouldSync)
{
    if (shouldSync == synced)
        return;

    // The mode must change before the recalculation, because computeCycleLength reads it.
    synced = shouldSync;
    setFrequency (rateValue, true);
    setSampleAndHoldRate (holdRateValue, true);
}

void LFO::tempoChanged (double)
{
    // The argument is not needed: notifyListeners has already stored the new tempo in the field
    // getTempo reads. Without sync the same lengths come out again.
    setFrequency (rateValue, true);
    setSampleAndHoldRate (holdRateValue, true);
}

float LFO::getValue (int tableIndex) const noexcept
{
    const auto k = static_cast<size_t> (juce::jlimit (0, tableSize - 1, tableIndex));

    auto s = 0.0f;
    if (sawMode == sawRising)
        s = rampTable[k];
    else if (sawMode == sawFalling)
        s = 1.0f - rampTable[k];

    // The waves add up unscaled: at index 16384 a rising saw, triangle and square give 0.5 + 0 + 2
    // = 2.5.
    if (triangleOn)
        s += triangleTable[k];
    if (squareOn)
        s += squareTable[k];
    return s;
}

void LFO::render (int numSamples) noexcept
{
    const auto n = std::min (numSamples, getBufferSize());

    for (int i = 0; i < n; ++i)
    {
        const auto s = getValue (static_cast<int> (phase));
        if (! halvane::approximatelyEqual (s, output))
        {
            // An eighth of the gap is closed per sample, which rounds off the jumps of saw and
            // square: from 0 towards 2 the output goes 0.25, then 0.46875.
            output += (s - output) * smoothingCoefficient;
            if (std::abs (s - output) < 1.0e-30f)
                output = s; // never creep through the denormal range
        }

        phase += phaseIncrement;
        if (phase >= fullCycle)
            phase = std::fmod (phase - fullCycle, fullCycle); // also for increments above a whole cycle

        // The hold clock runs even while sample-and-hold is off, so switching it on gives the
        // latest held value at once.
        holdPhase += holdIncrement;
        if (holdPhase >= fullCycle)
        {
            heldValue = output;
            holdPhase = std::fmod (holdPhase - fullCycle, fullCycle);
        }

        buffer[static_cast<size_t> (i)] = sampleAndHoldOn ? heldValue : output;
    }
}

void LFO::advance (int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const auto n = static_cast<double> (numSamples);
    // One multiplication replaces the per-sample loop: phase 60000 with an increment of 100 over
    // 100 samples reaches 70000 and wraps to 4464.
    phase += phaseIncrement * n;
    if (phase >= fullCycle)
        phase = std::fmod (phase, fullCycle);

    holdPhase += holdIncrement * n;
    if (holdPhase >= fullCycle)
    {
        // One capture is enough however many hold steps went by, as the output does not move here.
        heldValue = output;
        holdPhase = std::fmod (holdPhase, fullCycle);
    }
}

bool LFO::isWheelModulationEnabled (WheelDestination destination) const noexcept
{
    return wheelState.enabled[static_cast<size_t> (destination)];
}

float LFO::stepWheelNoise (WheelModState& w, halvane::RandomSource& random) noexcept
{
    const auto white = 2.0f * WheelModState::noiseSpan * random.nextFloat() - WheelModState::noiseSpan;
    // Each stage takes the value the stage before has just produced, so the order of these four
    // lines matters.
    w.s1 = WheelModState::noisePole * w.s1 + WheelModState::noiseGain * white;
    w.s2 = WheelModState::noisePole * w.s2 + WheelModState::noiseGain * w.s1;
    w.s3 = WheelModState::noisePole * w.s3 + WheelModState::noiseGain * w.s2;
    w.s4 = WheelModState::noisePole * w.s4 + WheelModState::noiseGain * w.s3;
    return w.s4;
}

float LFO::getWheelModulation (WheelDestination destination, int sampleIndex) noexcept
{
    if (! isWheelModulationEnabled (destination))
        return 0.0f;

    auto& w = wheelState;
    // Every call for an enabled destination moves the shared noise on by one step, so asking twice
    // for the same sample gives different noise; a disabled destination draws nothing.
    stepWheelNoise (w, wheelRandom);

    const auto lfo = buffer.empty() ? 0.0f : buffer[static_cast<size_t> (juce::jlimit (0, getBufferSize() - 1, sampleIndex))];
    const auto level = 0.5f * w.modWheel + 0.5f * w.lfoAmount;
    // The level acts squared: a full mod wheel with no LFO amount gives 0.5, hence a gain of 0.25.
    return ((1.0f - w.sourceMix) * lfo + w.sourceMix * w.s4) * level * level;
}

namespace
{
    /** The wheel-modulation loop of one block for a fixed set of enabled outputs: the noise and random
        states live in registers, the LFO share is read without bounds checks (the caller has checked
        the range) and nothing is tested per sample. The arithmetic is that of getWheelModulation. */
    template <bool firstOn, bool secondOn>
    void fillWheelBlock (WheelModState& state, halvane::RandomSource& random, const float* lfoValues, int n,
                         float lfoShare, float mix, float level, float* firstOut, float* secondOut) noexcept
    {
        auto s1 = state.s1, s2 = state.s2, s3 = state.s3, s4 = state.s4;
        constexpr auto pole = WheelModState::noisePole, gain = WheelModState::noiseGain, span = WheelModState::noiseSpan;

        const auto step = [&]() noexcept {
            const auto white = 2.0f * span * random.nextFloat() - span;
            s1 = pole * s1 + gain * white;
            s2 = pole * s2 + gain * s1;
            s3 = pole * s3 + gain * s2;
            s4 = pole * s4 + gain * s3;
            return s4;
        };

        // With both outputs on, the noise steps twice per sample, first output before second,
        // matching alternating calls of getWheelModulation.
        for (int k = 0; k < n; ++k)
        {
            const auto lfo = lfoShare * lfoValues[k];
            if constexpr (firstOn)
                firstOut[k] = (lfo + mix * step()) * level * level;
            if constexpr (secondOn)
                secondOut[k] = (lfo + mix * step()) * level * level;
        }

        state.s1 = s1;
        state.s2 = s2;
        state.s3 = s3;
        state.s4 = s4;
    }
} // namespace

void LFO::fillWheelModulation (WheelDestination first, WheelDestination second, int start, int n, float* firstOut,
                               float* secondOut) noexcept
{
    // A null output counts as switched off, so it draws no noise.
    const auto firstOn = isWheelModulationEnabled (first) && firstOut != nullptr;
    const auto secondOn = isWheelModulationEnabled (second) && secondOut != nullptr;
    n = std::max (0, n);

    if (firstOut != nullptr && ! firstOn)
        std::fill (firstOut, firstOut + n, 0.0f);
    if (secondOut != nullptr && ! secondOn)
        std::fill (secondOut, secondOut + n, 0.0f);
    if ((firstOn == false && secondOn == false) || n == 0)
        return;

    // Positions outside the buffer read its nearest end, as getWheelModulation does; a block inside it
    // (the usual case) is read in place.
    const auto last = getBufferSize() - 1;
    std::array<float, 64> clampedValues;
    const float* lfoValues = nullptr;
    // With 32 entries, start 24 and n 8 end at 31 and are read in place; n 9 takes the clamped
    // path and reads entry 31 twice.
    if (last >= 0 && start >= 0 && start + n - 1 <= last)
    {
        lfoValues = buffer.data() + start;
    }
    else
    {
        // Splitting does not alter the result, because the noise and random states carry over
        // between parts: n = 150 runs as 64, 64 and 22.
        for (int done = 0; done < n;)
        {
            const auto count = std::min (n - done, static_cast<int> (clampedValues.size()));
            for (int k = 0; k < count; ++k)
                clampedValues[static_cast<size_t> (k)] = last < 0 ? 0.0f : buffer[static_cast<size_t> (juce::jlimit (0, last, start + done + k))];
            fillWheelPart (firstOn, secondOn, clampedValues.data(), count, firstOn ? firstOut + done : nullptr,
                           secondOn ? secondOut + done : nullptr);
            done += count;
        }
        return;
    }

    fillWheelPart (firstOn, secondOn, lfoValues, n, firstOut, secondOut);
}

void LFO::fillWheelPart (bool firstOn, bool secondOn, const float* lfoValues, int n, float* firstOut, float* secondOut) noexcept
{
    // The noise and random states are worked on in local copies: the outputs could alias them, which
    // would make every step wait for a store and a reload.
    auto random = wheelRandom;
    const auto level = 0.5f * wheelState.modWheel + 0.5f * wheelState.lfoAmount;
    const auto lfoShare = 1.0f - wheelState.sourceMix;
    const auto mix = wheelState.sourceMix;

    if (firstOn && secondOn)
        fillWheelBlock<true, true> (wheelState, random, lfoValues, n, lfoShare, mix, level, firstOut, secondOut);
    else if (firstOn)
        fillWheelBlock<true, false> (wheelState, random, lfoValues, n, lfoShare, mix, level, firstOut, nullptr);
    else if (secondOn)
        fillWheelBlock<false, true> (wheelState, random, lfoValues, n, lfoShare, mix, level, nullptr, secondOut);

    // Written back so the next block continues the random sequence instead of repeating it.
    wheelRandom = random;
}
} // namespace osmira::dsp
