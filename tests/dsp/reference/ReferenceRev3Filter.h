#pragma once

#include "dsp/Rev3VcfEnv.h"
#include "ReferenceVoiceFilterBase.h"

namespace osmira::dsp::reference
{
/** The revision 3 voice filter: four trapezoidal one-pole stages with slightly staggered cutoffs, a
    tanh input and feedback, and an asymmetric output, run at 4x the sample rate, with per-cutoff
    calibration of resonance scale, compensation, drive and asymmetry. The model inverts the signal.

    The stage kernel works on a plain state struct (Stages) so several voices' filters can later be
    processed together. Audio thread only, except construction and prepare(). */
class Rev3Filter : public VoiceFilterBase
{
public:
    struct Coefficients
    {
        float g1 = 0.0f, g2 = 0.0f, g3 = 0.0f, g4 = 0.0f, k = 0.0f;
        float inputGain = 0.0f, inverseDrive = 1.0f, asymmetry = 0.0f, highPass = 0.0f;
    };

    struct Stages
    {
        float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
        OutputHighPass highPass;
    };

    explicit Rev3Filter (int voiceIndex);

    void prepare (float sampleRate, int maximumBlockSize);

    /** Resonance control 0 .. 1, through the model's resonance curve, without smoothing. */
    void setResonance (float value) noexcept;

    /** Filters n samples of block in place (block[0] is sample position startSample of the voice). */
    void process (float* block, int n, int startSample) noexcept;

    /** process() in parts, so several voices' oversamplers and stages can run together: beginBatch
        computes every input sample's coefficients of the block at startSample (n at most the
        prepared block size); then the caller up-samples the block with getOversampler(), runs the
        stages (VoiceFilterBatch), down-samples; finishBatch ends the block. Run so, the parts give
        exactly what process() gives. */
    void beginBatch (int n, int startSample) noexcept;
    void finishBatch() noexcept;
    const Coefficients* getBatchCoefficients() const noexcept { return batchCoefficients.data(); }
    Stages& getBatchStages() noexcept { return stages; }

    Rev3VcfEnv& getFilterEnvelope() noexcept { return filterEnvelope; }
    const Stages& getStages() const noexcept { return stages; }

    static float processStages (Stages& stages, const Coefficients& c, float x) noexcept;

protected:
    float getResonanceForCompensation() const noexcept override { return resonanceValue; }
    void clearStages() noexcept override { stages = {}; }

private:
    void computeCoefficients() noexcept;

    Rev3VcfEnv filterEnvelope;
    Stages stages;
    Coefficients coefficients;
    std::vector<Coefficients> batchCoefficients; // per input sample of the batched block
    float resonanceValue = 0.0f; // after the resonance curve

    // The inputs the current coefficients were computed from: unchanged inputs skip the work.
    struct CoefficientInputs
    {
        float cutoff = -1.0f, resonance = -1.0f, qCompensationGain = -1.0f;
    } computedFrom;
    float inverseOversampledRate = 1.0f / (4.0f * 44100.0f);
};
} // namespace osmira::dsp::reference
