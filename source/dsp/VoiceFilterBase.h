#pragma once

#include "HV_Shared_Lib/dsp/OnePoleStep.h"
#include "dsp/AnalogueEnvelope.h"
#include "dsp/FilterMath.h"
#include "dsp/PolyModBus.h"
#include "dsp/VoiceOversampler.h"
#include "dsp/WheelModulationSource.h"

#include <array>
#include <cmath>
#include <algorithm>
#include <vector>
#include <cstdint>
#include <vector>

namespace osmira::dsp
{
class Vintage;

/** What the two voice filter models share: the per-sample cutoff from knob, envelope, key tracking,
    poly-mod, wheel and Vintage; the Q compensation; the idle step that keeps a model's envelope and
    cutoff current while the other model filters; the 4x oversampler and the output DC blocker.

    The models add their coefficients and stage equations. Audio thread only, except prepare(). */
class VoiceFilterBase
{
public:
    /** The model's fixed numbers. */
    struct Model
    {
        float modulationScale;   // octaves per unit of summed modulation
        float baseCutoffScale;   // Hz at the top of the knob
        float baseCutoffRange;   // octaves of the knob
        float minimumCutoff;     // Hz
        bool nyquistLimited;     // upper cutoff limit: the Nyquist frequency, else 20 kHz
        float idleResonanceThreshold;
        std::array<float, 10> envelopeTolerance; // per voice
    };

    static constexpr float maximumTableFrequency = 20000.0f;

    virtual ~VoiceFilterBase() = default;

    void setCutoff (float value) noexcept { cutoffValue = value; }
    /** The tracking note's key factor 2^((note - 36) x amount / 12). */
    void setKeyTracking (int note, float amount) noexcept;
    /** The control value 0 .. 1, scaled by this voice's envelope tolerance. */
    void setEnvelopeAmount (float amount) noexcept;
    /** The Q-compensation setting (whole numbers; outside 0 .. 7 clamped to the table). */
    void setQCompensation (int setting) noexcept;
    void setPolyModBus (const PolyModBus* bus) noexcept { polyMod = bus; }
    void setWheelSource (WheelModulationSource* source) noexcept { wheel = source; }
    void setVintage (Vintage* v);

    /** Enters the envelope's attack; unless restarting, the smoothed cutoff jumps to the knob's so a
        new note does not sweep from the old one. */
    void startNote (int trackingNote, bool restart) noexcept;

    /** Keeps envelope and cutoff running while the other model (or no note) is active; clears a
        non-resonating filter once, so a self-oscillating one resumes where it was. */
    virtual void idle (int numSamples) noexcept;

    /** Clears the stages, DC blocker and oversampler (the voice's hard reset). */
    virtual void reset() noexcept;

    AnalogueEnvelope& getEnvelope() noexcept { return envelope; }
    const float* getEnvelopeBuffer() const noexcept { return envelopeBuffer.data(); }
    float getCutoff() const noexcept { return cutoff; }
    float getKeyFactor() const noexcept { return keyFactor; }
    float getQCompensationGain() const noexcept { return qCompensationGain; }
    bool isCleared() const noexcept { return cleared; }
    /** The oversampled block between the parts of a batched render. */
    float* getBatchSamples() noexcept { return oversampler.getHighRateSamples(); }
    VoiceOversampler& getOversampler() noexcept { return oversampler; }

protected:
    VoiceFilterBase (const Model& model, AnalogueEnvelope& envelope, int voiceIndex);

    void prepareBase (float sampleRate, int maximumBlockSize);
    /** The resonance the Q compensation and the idle threshold look at. */
    virtual float getResonanceForCompensation() const noexcept = 0;
    virtual void clearStages() noexcept = 0;

    /** Per-block inputs of the cutoff computation (Vintage, base cutoff, enabled sources). */
    void beginBlock() noexcept;
    /** The sub-block's wheel modulation of the cutoff, one value per sample in the order the per-sample
        computation asked for them. */
    void fillWheelBuffer (int startSample, int n) noexcept;
    /** Steps 1 .. 7 of the per-sample cutoff computation for the n sample positions from startSample
        (n at most the prepared block size): cutoffs[i] and cutoffIndices[i] for position startSample + i.
        The recursive parts (envelope, modulation smoothing, base cutoff glide) run sample by sample;
        everything else runs over the whole run at once, with the same operations in the same order. */
    void computeCutoffs (int startSample, int n) noexcept;
    /** The last step: cutoffs and their whole-hertz indices from the smoothed modulation and base. */
    void computeCutoffsFromModulation (int n) noexcept;
    float computeBaseCutoff() const noexcept;
    void updateQCompensationGain() noexcept;

    /** The render loop both models share (audio thread): up to the high rate, the coefficients of
        every input sample first (they never depend on the stages), then the model's stages on each of
        its high-rate samples, back down; then the states a silent input lets decay are stopped before
        they turn denormal. */
    template <typename NewCoefficients, typename HighRateSample, typename Stages, typename Coefficients>
    void renderOversampled (float* samples, int n, int startSample, NewCoefficients&& newCoefficients,
                            HighRateSample&& highRateSample, Stages& stages, std::vector<Coefficients>& perSample) noexcept
    {
        if (n <= 0)
            return;

        auto* high = startOversampled (samples, n, startSample);
        const auto chunk = static_cast<int> (std::min (perSample.size(), cutoffs.size()));

        for (int done = 0; done < n; done += chunk)
        {
            const auto m = std::min (chunk, n - done);
            computeCutoffs (startSample + done, m);
            newCoefficients (m);

            for (int i = 0; i < m; ++i)
                for (int j = 0; j < VoiceOversampler::factor; ++j, ++high)
                    *high = highRateSample (perSample[static_cast<size_t> (i)], *high);
        }

        finishOversampled (samples, n, stages);
    }

    /** The batched render's first part: every input sample's coefficients, kept for the stages that
        run later over several voices (n at most perSample's size); the caller up-samples. */
    template <typename NewCoefficients, typename Coefficients>
    void beginOversampledBatch (int n, int startSample, NewCoefficients&& newCoefficients, std::vector<Coefficients>& perSample) noexcept
    {
        n = std::min ({ n, static_cast<int> (perSample.size()), static_cast<int> (cutoffs.size()) });
        beginBlockInputs (startSample, n);

        if (n <= 0)
            return;

        computeCutoffs (startSample, n);
        newCoefficients (n);
    }

    /** The render loop's first part: Q compensation, per-block cutoff inputs, up-sampling. */
    float* startOversampled (float* samples, int n, int startSample) noexcept
    {
        beginBlockInputs (startSample, n);
        return oversampler.up (samples, n);
    }

    void beginBlockInputs (int startSample, int n) noexcept
    {
        updateQCompensationGain();
        beginBlock();
        fillWheelBuffer (startSample, n);
    }

    /** The render loop's last part: down-sampling, then finishBlock. */
    template <typename Stages>
    void finishOversampled (float* samples, int n, Stages& stages) noexcept
    {
        oversampler.down (samples, n);
        finishBlock (stages);
    }

    /** The states a silent input lets decay are stopped before they turn denormal (both models name
        their stages alike). */
    template <typename Stages>
    void finishBlock (Stages& stages) noexcept
    {
        cleared = false;

        for (auto* state : { &stages.s1, &stages.s2, &stages.s3, &stages.s4, &stages.highPass.state, &stages.highPass.previous })
            if (std::abs (*state) < 1.0e-20f)
                *state = 0.0f;
    }

    const Model& model;
    AnalogueEnvelope& envelope;
    const int voiceIndex;

    float sampleRate = 44100.0f;
    float cutoffValue = 0.0f;
    int trackingNote = 36;
    float keyTrackingAmount = 0.0f, keyFactor = 1.0f;
    bool keyFactorComputed = false;
    float modulationState = 0.0f;
    float cutoff = 20.0f;
    float cutoffIndex = 20.0f; // whole hertz, 1 .. 20000
    halvane::OnePole baseCutoff;
    float envelopeAmount = 0.0f;
    int qCompensationSetting = 0;
    float qCompensationGain = 1.0f;
    float highPassCoefficient = 0.0f;
    std::vector<float> envelopeBuffer, wheelBuffer;
    // Per position of the run computeCutoffs() last filled; modulation is its scratch, zeros stands for
    // an absent modulation buffer.
    std::vector<float> cutoffs, cutoffIndices, modulation, smoothedBases, zeros;
    VoiceOversampler oversampler;
    bool cleared = false;

    const PolyModBus* polyMod = nullptr;
    WheelModulationSource* wheel = nullptr;
    Vintage* vintage = nullptr;

    // Per-block values of beginBlock().
    struct BlockInputs
    {
        float envelopeVariance = 0.0f, polyModLeak = 0.0f, base = 0.0f;
        bool wheelOn = false;
        float maximumCutoff = maximumTableFrequency;
    } block;
};
} // namespace osmira::dsp
