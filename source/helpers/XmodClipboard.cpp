/*
 * Copies, pastes and clears the modulation settings attached to one parameter, whose id is
 * targetId. A setting's id is that id plus a suffix, and the clipboard stores suffixes with
 * values, so a copy can be pasted onto a different target. With offset editing on, paste and the
 * single-parameter clear repeat their work on the other layer.
 */
#include "helpers/XmodClipboard.h"

#include "HV_Shared_Lib/gui/AlertManager.h"
#include "parameters/Parameters.h"

namespace osmira::helpers
{
namespace
{
    void forEachSuffix (const std::function<void (const juce::String&)>& function)
    {
        for (const auto& suffix : XmodClipboard::getLfoSuffixes())
            function (suffix);
        for (const auto& suffix : XmodClipboard::getEnvelopeSuffixes())
            function (suffix);
    }
} // namespace

XmodClipboard::XmodClipboard (Parameters& params, halvane::gui::AlertManager& alerts) : parameters (params), alertManager (alerts) {}

const juce::StringArray& XmodClipboard::getLfoSuffixes()
{
    // Built on the first call and shared after that. These are endings of parameter ids, so copy
    // and clear skip a suffix that has no matching parameter.
    static const juce::StringArray suffixes { "XlfoRtrg", "XlfoSync", "XlfoAmnt", "XlfoRate", "XlfoShp",
                                              "XlfoInt",  "XlfoSh",   "XlfoNoi",  "XlfoPhs" };
    return suffixes;
}

const juce::StringArray& XmodClipboard::getEnvelopeSuffixes()
{
    static const juce::StringArray suffixes { "XadsrLoop", "XadsrSync",   "XadsrAmnt", "XadsrVel",    "XadsrDel", "XadsrAtt",
                                              "XadsrAttCrv", "XadsrDec", "XadsrDecCrv", "XadsrSus", "XadsrRel", "XadsrRelCrv" };
    return suffixes;
}

bool XmodClipboard::isOffsetEditing() const
{
    const auto& manager = parameters.getOffsetEditManager();
    return manager.isOffsetEditEnabled() || manager.isAltHeld();
}

void XmodClipboard::copy()
{
    entries.clearQuick();
    // A sub-parameter the target lacks is left out rather than read.
    forEachSuffix ([this] (const juce::String& suffix) {
        if (parameters.getParameter (targetId + suffix, 0) != nullptr)
            entries.add ({ suffix, parameters.getParameterValue (targetId + suffix, 0) });
    });
}

void XmodClipboard::paste()
{
    if (targetId.isEmpty() || entries.isEmpty())
        return;

    // The transaction starts before the first write, which keeps the paste apart from earlier undo
    // steps; without an undo manager the paste still happens.
    if (auto* undoManager = parameters.getUndoManager())
        undoManager->beginNewTransaction();

    for (const auto& entry : entries)
        parameters.setParameterValue (targetId + entry.suffix, entry.value);

    if (isOffsetEditing())
        forOtherLayer ([this] (const juce::String& id) { pasteToParameter (id); });
}

void XmodClipboard::pasteToParameter (const juce::String& id)
{
    for (const auto& entry : entries)
        if (auto* parameter = parameters.getParameter (id + entry.suffix, 0))
        {
            const auto& range = parameter->getNormalisableRange();
            // Entries hold plain values, while the host call takes 0..1: on an unskewed range of
            // 0..10, 2.5 is sent as 0.25.
            parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (entry.value)));
        }
}

void XmodClipboard::forOtherLayer (const std::function<void (const juce::String&)>& function)
{
    if (targetId.isEmpty())
        return;
    // Active layer 1 gives 2; anything else gives 1.
    const auto other = parameters.getActiveLayerManager().getActiveLayer() == 1 ? 2 : 1;
    function (parameters.getLayerParameterId (targetId, other));
}

void XmodClipboard::clear()
{
    if (juce::ModifierKeys::getCurrentModifiers().isCtrlDown())
    {
        // The reset happens in the callback, where No or a null button changes nothing. The
        // callback captures this, so the object must exist until the alert is answered. The text
        // it compares must match the button label below.
        alertManager.showAlertWithButtons (
            "Clear All X-Modulation",
            "Pressing Yes will clear all X-Modulation for every parameter. \n\nAre you sure you want to do this?",
            [this] (halvane::gui::AlertWithButtons*, juce::TextButton* button) {
                if (button != nullptr && button->getButtonText() == "Yes")
                    parameters.resetXmodParametersToDefault();
            },
            { "Yes", "No" });
        return;
    }

    if (auto* undoManager = parameters.getUndoManager())
        undoManager->beginNewTransaction();

    clearParameter (targetId);

    if (isOffsetEditing())
        forOtherLayer ([this] (const juce::String& id) { clearParameter (id); });
}

void XmodClipboard::clearParameter (const juce::String& id)
{
    forEachSuffix ([this, &id] (const juce::String& suffix) {
        if (auto* parameter = parameters.getParameter (id + suffix, 0))
        {
            // The gesture pair marks each reset as a finished edit for the host. getDefaultValue
            // is already normalised, so it needs no conversion.
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
            parameter->endChangeGesture();
        }
    });
}
} // namespace osmira::helpers
