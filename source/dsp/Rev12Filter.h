#pragma once

#include "dsp/Rev12VcfEnv.h"
#include "dsp/VoiceFilterBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace osmira::dsp
{
/** The revision 1/2 voice filter: a four-pole tanh ladder with an asymmetric last stage, run at 4x
    the sample rate, with per-cutoff calibration of drive, bias and asymmetry.

    The stage kernel works on a plain state struct (Stages) so several voices' filters can later be
    processed together. Audio thread only, except construction and prepare(). */
class Rev12Filter : public VoiceFilterBase
{
public:
    /** The per-high-rate-sample coefficients, fixed for the four high-rate samples of one input sample. */
    struct Coefficients
    {
        float g = 0.0f, k = 0.0f, feedbackGain = 0.0f, inputGain = 0.0f, drive = 1.0f, inverseDrive = 1.0f;
        float bias = 0.0f, asymmetry = 0.0f, outputGain = 1.0f, highPass = 0.0f;
    };

    struct Stages
    {
        float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
        OutputHighPass highPass;
    };

    explicit Rev12Filter (int voiceIndex);

    void prepare (float sampleRate, int maximumBlockSize);

    /** Resonance control 0 .. 1; k glides to its calibrated value over 10 ms. */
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

    void idle (int numSamples) noexcept override;

    Rev12VcfEnv& getFilterEnvelope() noexcept { return filterEnvelope; }
    const Stages& getStages() const noexcept { return stages; }

    /** One high-rate sample through the ladder. */
    static float processStages (Stages& stages, const Coefficients& c, float x) noexcept;

protected:
    float getResonanceForCompensation() const noexcept override { return resonanceValue; }
    void clearStages() noexcept override { stages = {}; }

private:
    /** Every position's coefficients of the run computeCutoffs() last filled, into batchCoefficients. */
    void computeCoefficients (int n) noexcept;

    Rev12VcfEnv filterEnvelope;
    Stages stages;
    Coefficients coefficients;
    std::vector<Coefficients> batchCoefficients; // per input sample of the block
    std::array<std::vector<float>, 4> scratch;   // per input sample: k, drive, bias, asymmetry
    float resonanceValue = 0.0f;
    float inverseOversampledRate = 1.0f / (4.0f * 44100.0f);
    juce::LinearSmoothedValue<float> k;
    halvane::OnePole drive;

    // The inputs the current coefficients were computed from: unchanged inputs skip the work.
    struct CoefficientInputs
    {
        float cutoff = -1.0f, k = -1.0f, resonance = -1.0f, qCompensationGain = -1.0f, driveTarget = -1.0f;
    } computedFrom;

    // The last calibration look-ups and resonance power, by their inputs.
    struct Calibrated
    {
        float cutoffIndex = -1.0f, drive = 0.0f, bias = 0.0f, asymmetry = 0.0f;
        float kRatio = -1.0f, kRatioPower = 0.0f;
    } calibrated;
};
} // namespace osmira::dsp
