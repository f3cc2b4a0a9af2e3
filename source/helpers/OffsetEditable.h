#pragma once

#include "helpers/LayeredParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

namespace osmira::helpers
{
/** A LayeredParameter for sliders: while offset editing is on (EDIT button or Alt held), the other
    layer's copy of the parameter follows an edit by the same plain difference, clamped to its range,
    inside one change gesture per edit; a locked other layer never moves. Message thread. */
class OffsetEditable : public LayeredParameter
{
public:
    using LayeredParameter::LayeredParameter;
    ~OffsetEditable() override;

    /** Starts an edit (press, wheel turn, click step) at the slider's current value. */
    void beginOffsetEdit();
    /** Moves the other layer after the slider's value changed. */
    void applyOffsetEdit();
    /** Ends the other layer's gesture and re-bases the edit at the slider's value. */
    void endOffsetEdit();
    void updateOffsetLayers();

    bool isOffsetEditing() const;

protected:
    juce::Slider* slider = nullptr;
    juce::RangedAudioParameter* otherParameter = nullptr;
    int editedLayer = 0;
    int otherLayer = 0;
    float startValue = 0.0f;
    float otherStartValue = 0.0f;
    float lastValue = 0.0f;
    bool editArmed = false;
    bool otherBound = false;
    float lastOtherNormalised = std::numeric_limits<float>::quiet_NaN();

private:
    bool bindOtherLayer();
};
} // namespace osmira::helpers
