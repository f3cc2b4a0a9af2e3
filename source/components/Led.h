#pragma once

#include "components/FilmStrip.h"
#include "helpers/LayeredParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace osmira::components
{
/** A single LED, lit while any of the parameters it follows is on (above one half of its normalised
    range). A base id follows the active layer; a full layer id keeps its layer. Message thread. */
class Led : public FilmStrip, private juce::ValueTree::Listener, public helpers::LayeredParameter
{
public:
    explicit Led (bool layerB = false);
    ~Led() override;

    void setParameterIds (Parameters& parameters, const std::vector<juce::String>& ids);
    void updateAttachment() override;
    virtual bool isLit() const;

private:
    void setState (size_t index, float normalisedValue);
    void showState();

    std::vector<bool> states { false };
    std::vector<juce::String> parameterIds;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> attachments;
};
} // namespace osmira::components
