/*
 * Renders voices in two phases so that their filters can run side by side. The adding phase
 * renders each playing voice's source signal and queues its filter and signal pointer under the
 * filter model in use. The finishing phase filters both queues in the voices' own work buffers,
 * then runs the amplifiers in queue order. The queues hold plain pointers, so voices, work buffers
 * and outputs must stay alive and in place between the phases.
 */
#include "VoiceBatch.h"

#include "dsp/VoiceFilterBatch.h"
#include "synth/Voice.h"

namespace osmira::synth
{
namespace
{
    /** Voices per pass of the oversamplers: as many as they take together, four where they say not. */
    template <typename Oversampler>
    constexpr int oversamplerLanes() noexcept
    {
        if constexpr (requires { Oversampler::maximumLanes; })
            return Oversampler::maximumLanes;
        else
            return 4;
    }

    /** One filter model's batched voices: up-sampling several voices at a time, the stages together,
        down-sampling several at a time. */
    template <typename Filter, size_t size>
    void processInGroups (std::array<Filter*, size>& filters, std::array<float*, size>& signals, int count, int n) noexcept
    {
        constexpr int lanes = oversamplerLanes<dsp::VoiceOversampler>();
        if (count <= 0)
            return;

        std::array<dsp::VoiceOversampler*, size> oversamplers; // filled up to count
        for (int i = 0; i < count; ++i)
            oversamplers[(size_t) i] = &filters[(size_t) i]->getOversampler();

        // With four lanes, ten voices pass as 4, 4 and 2; the minimum stops the last pass at
        // count, beyond which the arrays are unset.
        for (int first = 0; first < count; first += lanes)
            dsp::VoiceOversampler::upTogether (oversamplers.data() + first, signals.data() + first, std::min (lanes, count - first), n);

        // The stages group by a width of their own, so the whole list is up-sampled before they
        // start and down-sampled after they end.
        for (int first = 0; first < count; first += dsp::VoiceFilterBatch::width)
            dsp::VoiceFilterBatch::processStages (filters.data() + first, std::min (dsp::VoiceFilterBatch::width, count - first), n);

        for (int first = 0; first < count; first += lanes)
            dsp::VoiceOversampler::downTogether (oversamplers.data() + first, signals.data() + first, std::min (lanes, count - first), n);
    }
} // namespace

void VoiceBatch::render (Voice* const* voices, int numVoices, juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
{
    VoiceBatch batch;
    batch.add (voices, numVoices, output, startSample, numSamples);
    batch.finish();
}

void VoiceBatch::add (Voice* const* voices, int numVoices, juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
{
    // finish() has one length for the whole queue: voices queued at 64 samples must be finished at
    // 64 before blockLength becomes 32.
    if (numBatched > 0 && numSamples != blockLength)
        finish();
    blockLength = numSamples;

    for (int v = 0; v < numVoices; ++v)
    {
        auto& voice = *voices[v];
        if (! voice.beginRenderBlock (numSamples))
            continue;

        // A voice beyond the twentieth would write past the arrays. Its block has already begun
        // above, so it is rendered on the spot instead of queued.
        if (numBatched == maximumVoices || ! voice.fitsBuffers (startSample, numSamples))
        {
            voice.renderInPieces (output, startSample, numSamples);
            continue;
        }

        // The work buffer is indexed by the output position, so the signal pointer, beginBatch and
        // the later amplifier pass share startSample.
        voice.renderSource (startSample, startSample, numSamples);
        auto* signal = voice.work.data() + startSample;
        if (voice.rev12Active)
        {
            voice.rev12Filter.beginBatch (numSamples, startSample);
            rev12Signals[(size_t) numRev12] = signal;
            rev12Filters[(size_t) numRev12++] = &voice.rev12Filter;
        }
        else
        {
            voice.rev3Filter.beginBatch (numSamples, startSample);
            rev3Signals[(size_t) numRev3] = signal;
            rev3Filters[(size_t) numRev3++] = &voice.rev3Filter;
        }
        batched[(size_t) numBatched++] = { &voice, &output, startSample };
    }
}

void VoiceBatch::finish() noexcept
{
    const auto numSamples = blockLength;
    processInGroups (rev12Filters, rev12Signals, numRev12, numSamples);
    processInGroups (rev3Filters, rev3Signals, numRev3, numSamples);

    for (int b = 0; b < numBatched; ++b)
    {
        auto& entry = batched[(size_t) b];
        auto& voice = *entry.voice;
        // This must still read as it did in add(), or finishBatch() would reach a filter whose
        // beginBatch() never ran.
        if (voice.rev12Active)
        {
            voice.rev12Filter.finishBatch();
            voice.rev3Filter.idle (numSamples);
        }
        else
        {
            voice.rev12Filter.idle (numSamples);
            voice.rev3Filter.finishBatch();
        }
        voice.renderAmplifier (*entry.output, entry.startSample, entry.startSample, numSamples);
    }

    // Zero counts empty the queues; the old pointers stay behind but are not read again.
    numBatched = numRev12 = numRev3 = 0;
}
} // namespace osmira::synth
