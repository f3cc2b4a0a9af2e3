#pragma once

#include "dsp/Rev12Filter.h"
#include "dsp/Rev3Filter.h"

namespace osmira::dsp
{
/** Runs the stage equations of several voices' filters of one model together, four voices per SIMD
    register and up to three registers side by side: each voice's ladder is a chain of dependent tanh
    steps, so one chain alone leaves most of the processor waiting, while independent chains fill it.
    Each filter must be between
    beginBatch and finishBatch of the same block length; the result is bit for bit what each filter's
    own process() gives. Audio thread only. */
class VoiceFilterBatch
{
public:
    static constexpr int width = 12;

    /** Up to width filters, all begun on blocks of n input samples (their oversampled blocks hold
        n x VoiceOversampler::factor samples). */
    static void processStages (Rev12Filter* const* filters, int count, int n) noexcept;
    static void processStages (Rev3Filter* const* filters, int count, int n) noexcept;
};
} // namespace osmira::dsp
