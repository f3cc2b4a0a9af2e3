#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace halvane::gui
{
class AlertManager;
}

namespace osmira
{
class Parameters;
}

namespace osmira::helpers
{
/** Copies the cross-modulation settings (nine LFO sub-parameters, phase lock excluded, and the twelve
    envelope sub-parameters) of the parameter shown in the cross-modulation section and pastes them onto
    another one; clears the shown parameter's cross-modulation, or after a confirmation every
    parameter's. While offset editing (EDIT on or Alt held) paste and clear also apply to the other
    layer's copy. Sub-parameters a parameter lacks are skipped. Pastes and clears are undoable.
    Message thread. */
class XmodClipboard
{
public:
    struct Entry
    {
        juce::String suffix;
        float value = 0.0f;
    };

    XmodClipboard (Parameters& parameters, halvane::gui::AlertManager& alertManager);

    void copy();
    void paste();
    void clear();

    static const juce::StringArray& getLfoSuffixes();
    static const juce::StringArray& getEnvelopeSuffixes();

    const juce::Array<Entry>& getEntries() const noexcept { return entries; }

    /** The parameter shown in the section; the section sets it. */
    juce::String targetId;

private:
    void pasteToParameter (const juce::String& id);
    void clearParameter (const juce::String& id);
    void forOtherLayer (const std::function<void (const juce::String&)>& function);
    bool isOffsetEditing() const;

    Parameters& parameters;
    halvane::gui::AlertManager& alertManager;
    juce::Array<Entry> entries;
};
} // namespace osmira::helpers
