#pragma once

#include "HV_Shared_Lib/parameters/AsyncAudioParameterListener.h"
#include "panels/MidiLearnAlphaPanel.h"

namespace osmira
{
class Parameters;
}

namespace osmira::panels
{
/** What the cross-modulation LFO and envelope editors share: they are active while their AMOUNT is not
    0, and dim their controls (all but AMOUNT and the title) to half opacity while inactive. Message
    thread. */
class XmodEditorPanel : public MidiLearnAlphaPanel
{
public:
    explicit XmodEditorPanel (Parameters& parameters);
    ~XmodEditorPanel() override;

    void updateAlphaFromAmount (float amount);
    bool isActive() const noexcept { return active; }

    Parameters& parameters;

protected:
    /** Follows the amount sub-parameter of a target, when it has one, and applies its value at once. */
    void followAmount (const juce::String& amountId);

private:
    halvane::AsyncAudioParameterListener amountListener;
    bool active = true;
};
} // namespace osmira::panels
