#pragma once

#include "HV_Shared_Lib/parameters/AsyncAudioParameterListener.h"
#include "parameters/MetaParameterBool.h"
#include "parameters/MetaParameterInt.h"
#include "parameters/ParameterBool.h"
#include "parameters/ParameterFloat.h"
#include "parameters/ParameterInt.h"
#include "parameters/XmodParameters.h"
#include "synth/Voice.h"
#include "xmod/Xadsr.h"
#include "xmod/Xlfo.h"

#include <atomic>
#include <memory>

namespace osmira
{
/** A float parameter that carries its own LFO and envelope, each driven by sub-parameters of its own
    (10 "Xlfo" and 12 "Xadsr", created into the parameter's group just before it). Once per sub-block its
    value is the smoothed base value plus the LFO and envelope outputs, clamped to 0..1 and mapped
    through the range without snapping. It follows the voices of the synth layers through
    synth::VoiceListener. The three kinds differ in how they follow the voices: per voice (Poly),
    while any voice sounds (Global), or always (Master). */
class XmoddedParameterBase : public ParameterFloat,
                             public synth::Voice::Listener
{
public:
    /** Message thread, while the layout is built. The adder appends the parameter to `group` afterwards. */
    XmoddedParameterBase (const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range,
                          float defaultValue, Parameters& parameters, halvane::ProcessorParameterGroup& group,
                          dsp::DawSyncHandler& tempoSource, std::function<juce::String (float, int)> valueToText,
                          std::function<float (const juce::String&)> textToValue);
    ~XmoddedParameterBase() override;

    /** The LFO / envelope of a voice slot (the single one for Global and Master); null outside the list. */
    virtual xmod::Xlfo* getXlfo (int voiceIndex);
    virtual xmod::Xadsr* getXadsr (int voiceIndex);

    /** Binds the modulators to their sub-parameters and follows the two Amount sub-parameters, whose
        zero crossings switch the LFO and envelope on and off. Safe to call repeatedly. Prepare time,
        message thread. */
    void connectModulators();

    /** The smoother reset for the new rate, then the modulators' rate. Prepare time. */
    void setSampleRate (float newSampleRate) override;

    /** Voice events of the layers' voices; audio thread. */
    void voiceStarted (int voiceIndex, int noteNumber, float velocity) override;
    void voiceReleased (int voiceIndex) override;
    void voiceStopped (int voiceIndex) override;

    /** The voice whose modulators the editor shows. Any thread. */
    int getCurrentVoiceIndex() const noexcept { return currentVoiceIndex.load(); }
    int getVoiceCount() const noexcept { return voiceCount.load(); }
    bool isLfoActive() const noexcept { return lfoActive.load(); }
    bool isEnvelopeActive() const noexcept { return envelopeActive.load(); }

    const XmodParameters& getXmodParameters() const noexcept { return xmodParameters; }
    const juce::OwnedArray<xmod::Xlfo>& getXlfos() const noexcept { return lfos; }
    const juce::OwnedArray<xmod::Xadsr>& getXadsrs() const noexcept { return envelopes; }

    /** Seeds the LFOs' random sources (one sequence per voice slot). Not during a block. */
    void seedRandomSources (std::uint64_t seed) noexcept;

    /** Unregisters every modulator from the tempo handler; idempotent. Message thread. */
    void removeTempoListeners();

    /** The editor's views of this target (scope, envelope editor): each view switches on while it shows
        the target and off when it moves on or closes; capture stays on while any view is on. The first
        switch-on creates one LFO ring and one envelope ring (message thread; they then live as long as
        the parameter); a capture that starts again begins with empty rings. Only the modulators of the
        current voice write into them; targets never shown hold no ring. Message thread. */
    void setDisplayEnabled (bool shouldDisplay);
    int getNumDisplayViews() const noexcept { return displayViews; }
    /** Null until the display was first switched on. Message thread reads, audio thread writes. */
    xmod::Xlfo::Ring* getLfoDisplayRing() const noexcept { return lfoDisplayRing.load (std::memory_order_acquire); }
    xmod::XadsrEnvelope::Ring* getEnvelopeDisplayRing() const noexcept { return envelopeDisplayRing.load (std::memory_order_acquire); }

protected:
    /** Adds modulators up to one pair per voice slot (the per-voice kind). Construction only. */
    void addModulators (int count);

    /** The normalised base value advanced by numSamples. Audio thread. */
    float advanceBaseValue (int numSamples) noexcept;

    /** Runs one modulator when its switch is on; 0 otherwise. Audio thread. */
    float runLfo (int index, int numSamples) noexcept;
    float runEnvelope (int index, int numSamples) noexcept;

    /** Stays in the change queue while anything still moves. Audio thread. */
    void stayQueuedWhileModulating() noexcept;

    /** Whether the modulators run with no voice counted (the master kind); the others' values cannot
        move then, so they leave the queue until a voice starts. */
    virtual bool modulatesWithoutVoices() const noexcept { return true; }

    std::atomic<int> voiceCount { 0 };
    std::atomic<int> currentVoiceIndex { 0 };

private:
    void bindAmount (halvane::AsyncAudioParameterListener& listener, juce::AudioProcessorParameter* amount,
                     ParameterFloat*& amountParameter, bool& wasZero, std::atomic<bool>& active);

    dsp::DawSyncHandler& tempoSource;
    std::atomic<bool> lfoActive { false };
    std::atomic<bool> envelopeActive { false };
    bool lfoAmountWasZero = true;
    bool envelopeAmountWasZero = true;
    halvane::AsyncAudioParameterListener lfoAmountListener;
    halvane::AsyncAudioParameterListener envelopeAmountListener;
    ParameterFloat* lfoAmount = nullptr;
    ParameterFloat* envelopeAmount = nullptr;
    XmodParameters xmodParameters;
    juce::OwnedArray<xmod::Xlfo> lfos;
    juce::OwnedArray<xmod::Xadsr> envelopes;
    bool tempoListenersRemoved = false;
    std::unique_ptr<xmod::Xlfo::Ring> lfoDisplayStorage;
    std::unique_ptr<xmod::XadsrEnvelope::Ring> envelopeDisplayStorage;
    std::atomic<xmod::Xlfo::Ring*> lfoDisplayRing { nullptr };
    std::atomic<xmod::XadsrEnvelope::Ring*> envelopeDisplayRing { nullptr };
    int displayViews = 0;
};
} // namespace osmira
