#pragma once

#include "HV_Shared_Lib/parameters/ProcessorParameterGroup.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

namespace osmira
{
class Parameters;

/** The cross-modulation sub-parameters of one cross-modulated parameter: ten for its LFO ("Xlfo") and
    twelve for its envelope ("Xadsr"). It creates them and moves them into the parameter's group, so
    they precede the parameter there, and afterwards finds them again through their ids. */
class XmodParameters
{
public:
    static constexpr int numLfoParameters = 10;
    static constexpr int numAdsrParameters = 12;

    /** Creates the 22 sub-parameters into `group`; for a layered parameter their base ids join the
        layered-id set of `parameters`. Message thread. */
    XmodParameters (halvane::ProcessorParameterGroup& group, const juce::String& parameterId,
                    const juce::String& parameterName, Parameters& parameters);

    /** The ten Xlfo (twelve Xadsr) sub-parameters in index order, found by walking the group; empty when
        not exactly that many are found. Any thread that may read the group (it never changes after
        construction). */
    juce::Array<juce::AudioProcessorParameter*> getLfoParameters() const;
    juce::Array<juce::AudioProcessorParameter*> getAdsrParameters() const;

    const juce::String& getParameterId() const noexcept { return parameterId; }
    const juce::String& getParameterName() const noexcept { return parameterName; }
    const juce::StringArray& getLfoParameterIds() const noexcept { return lfoParameterIds; }
    const juce::StringArray& getAdsrParameterIds() const noexcept { return adsrParameterIds; }

    /** Helpers of the two layouts; each returns the new sub-parameter. */
    static std::unique_ptr<juce::AudioProcessorParameter> makeParameterBool (const juce::String& id, const juce::String& name, bool defaultValue);
    static std::unique_ptr<juce::AudioProcessorParameter> makeParameterFloat (const juce::String& id, const juce::String& name,
                                                                              juce::NormalisableRange<float> range, float defaultValue,
                                                                              juce::String (*valueToText) (float, int),
                                                                              float (*textToValue) (const juce::String&));
    static std::unique_ptr<juce::AudioProcessorParameter> makeParameterFloatWithConverters (const juce::String& id, const juce::String& name,
                                                                                            juce::NormalisableRange<float> range, float defaultValue,
                                                                                            std::function<juce::String (float, int)> valueToText,
                                                                                            std::function<float (const juce::String&)> textToValue);

private:
    std::array<std::unique_ptr<juce::AudioProcessorParameter>, numLfoParameters> createLfoParameterLayout();
    std::array<std::unique_ptr<juce::AudioProcessorParameter>, numAdsrParameters> createAdsrParameterLayout();

    template <size_t count>
    void moveIntoGroup (std::array<std::unique_ptr<juce::AudioProcessorParameter>, count>& created,
                        juce::StringArray& ids, Parameters& parameters, int layer);

    juce::Array<juce::AudioProcessorParameter*> findParameters (const juce::StringArray& ids, int expected) const;

    /** The sub-parameter at `index` of this record's LFO or envelope, or null. */
    juce::AudioProcessorParameter* findLfoParameter (int index) const;
    juce::AudioProcessorParameter* findAdsrParameter (int index) const;

    juce::String parameterId;
    juce::String parameterName;
    juce::StringArray lfoParameterIds;
    juce::StringArray adsrParameterIds;
    halvane::ProcessorParameterGroup& group;

    JUCE_DECLARE_NON_COPYABLE (XmodParameters)
};
} // namespace osmira
