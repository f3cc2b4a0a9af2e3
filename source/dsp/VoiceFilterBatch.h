#pragma once

#include "dsp/Rev12Filter.h"
#include "dsp/Rev3Filter.h"

namespace osmira::dsp
{
/** Runs the stage equations of several voices' filters of one model together, in SIMD registers of
    four lanes (the x86-64 baseline) or eight (AVX2, where the processor has it), several registers
    side by side: each voice's ladder is a chain of dependent tanh steps, so one chain alone leaves
    most of the processor waiting, while independent chains fill it. Each filter must be between
    beginBatch and finishBatch of the same block length; the result is bit for bit what each filter's
    own process() gives, on either lane width. Audio thread only. */
class VoiceFilterBatch
{
public:
    /** Two layers of ten voices. */
    static constexpr int width = 20;

    /** Up to width filters, all begun on blocks of n input samples (their oversampled blocks hold
        n x VoiceOversampler::factor samples). */
    static void processStages (Rev12Filter* const* filters, int count, int n) noexcept;
    static void processStages (Rev3Filter* const* filters, int count, int n) noexcept;

    /** True when the processor has registers of eight lanes (AVX2), which the batch then uses. */
    static bool hasWideLanes() noexcept;
    /** False keeps the batch on the baseline lanes of four, so both can be compared. */
    static void setWideLanesAllowed (bool allowed) noexcept;

private:
    // In a source file of their own, built for AVX2; called only where the processor has it.
    static void processWideLanes (Rev12Filter* const* filters, int count, int n) noexcept;
    static void processWideLanes (Rev3Filter* const* filters, int count, int n) noexcept;
};
} // namespace osmira::dsp
