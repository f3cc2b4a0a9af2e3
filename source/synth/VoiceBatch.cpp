#include "VoiceBatch.h"

#include "dsp/VoiceFilterBatch.h"
#include "synth/Voice.h"

#include <array>

namespace osmira::synth
{
namespace
{
    constexpr int maximumBatchedVoices = 16;

    template <typename Filter>
    void processInGroups (std::array<Filter*, maximumBatchedVoices>& filters, int count, int n) noexcept
    {
        for (int first = 0; first < count; first += dsp::VoiceFilterBatch::width)
            dsp::VoiceFilterBatch::processStages (filters.data() + first, std::min (dsp::VoiceFilterBatch::width, count - first), n);
    }
} // namespace

void VoiceBatch::render (Voice* const* voices, int numVoices, juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
{
    std::array<Voice*, maximumBatchedVoices> batched {};
    std::array<dsp::Rev12Filter*, maximumBatchedVoices> rev12Filters {};
    std::array<dsp::Rev3Filter*, maximumBatchedVoices> rev3Filters {};
    int numBatched = 0, numRev12 = 0, numRev3 = 0;

    for (int v = 0; v < numVoices; ++v)
    {
        auto& voice = *voices[v];
        if (! voice.beginRenderBlock (numSamples))
            continue;

        if (numBatched == maximumBatchedVoices || ! voice.fitsBuffers (startSample, numSamples))
        {
            voice.renderInPieces (output, startSample, numSamples);
            continue;
        }

        voice.renderSource (startSample, startSample, numSamples);
        auto* signal = voice.work.data() + startSample;
        if (voice.rev12Active)
        {
            voice.rev12Filter.beginBatch (signal, numSamples, startSample);
            rev12Filters[(size_t) numRev12++] = &voice.rev12Filter;
        }
        else
        {
            voice.rev3Filter.beginBatch (signal, numSamples, startSample);
            rev3Filters[(size_t) numRev3++] = &voice.rev3Filter;
        }
        batched[(size_t) numBatched++] = &voice;
    }

    processInGroups (rev12Filters, numRev12, numSamples);
    processInGroups (rev3Filters, numRev3, numSamples);

    for (int b = 0; b < numBatched; ++b)
    {
        auto& voice = *batched[(size_t) b];
        auto* signal = voice.work.data() + startSample;
        if (voice.rev12Active)
        {
            voice.rev12Filter.finishBatch (signal, numSamples);
            voice.rev3Filter.idle (numSamples);
        }
        else
        {
            voice.rev12Filter.idle (numSamples);
            voice.rev3Filter.finishBatch (signal, numSamples);
        }
        voice.renderAmplifier (output, startSample, startSample, numSamples);
    }
}
} // namespace osmira::synth
