#include "panels/XmodEditorPanel.h"

#include "helpers/MidiLearnLookup.h"
#include "parameters/Parameters.h"

namespace osmira::panels
{
XmodEditorPanel::XmodEditorPanel (Parameters& params) : MidiLearnAlphaPanel (helpers::getMidiCCManager (params)), parameters (params) {}

XmodEditorPanel::~XmodEditorPanel()
{
    amountListener.detach();
}

void XmodEditorPanel::followAmount (const juce::String& amountId)
{
    if (auto* amountParameter = parameters.getParameter (amountId, 0))
    {
        amountListener.attachToParameter (amountParameter, [this] (float value) { updateAlphaFromAmount (value); });
        updateAlphaFromAmount (amountParameter->convertFrom0to1 (amountParameter->getValue()));
    }
}

void XmodEditorPanel::updateAlphaFromAmount (float amount)
{
    const auto nowActive = ! juce::approximatelyEqual (amount, 0.0f);
    if (nowActive == active)
        return;
    active = nowActive;
    storedAlpha = active ? 1.0f : 0.5f;
    if (! isLearning())
        setControlsAlpha (storedAlpha);
}
} // namespace osmira::panels
