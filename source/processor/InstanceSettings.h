#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace osmira
{
/** The per-instance settings that are not parameters (tabs, locks, browser visibility, reverb preset,
    MPE switch, tuning reference, cross-mod target), saved inside the host state. A value tree of
    type "instanceSettings"; the audio thread reads it only through cached atomic copies. */
class InstanceSettings
{
public:
    static inline const juce::Identifier type { "instanceSettings" };

    static inline const juce::Identifier isBrowserVisible { "isBrowserVisible" };
    static inline const juce::Identifier lfoSampleAndHoldVisible { "lfoSampleAndHoldVisible" };
    static inline const juce::Identifier referenceToneTuning { "referenceToneTuning" };
    static inline const juce::Identifier performanceView { "performanceView" };
    static inline const juce::Identifier velocityTab { "velocityTab" };
    static inline const juce::Identifier aftertouchTab { "aftertouchTab" };
    static inline const juce::Identifier keyboardSideTab { "keyboardSideTab" };
    static inline const juce::Identifier soloedLayer { "soloedLayer" };
    static inline const juce::Identifier pitchBendLock { "pitchBendLock" };
    static inline const juce::Identifier lockFx1 { "lockFx1" };
    static inline const juce::Identifier lockFx2 { "lockFx2" };
    static inline const juce::Identifier lockFx3 { "lockFx3" };
    static inline const juce::Identifier lockFx4 { "lockFx4" };
    static inline const juce::Identifier selectedXmodParamId { "selectedXmodParamId" };
    static inline const juce::Identifier pressureRise { "pressureRise" };
    static inline const juce::Identifier pressureFall { "pressureFall" };
    static inline const juce::Identifier enableMpe { "enableMpe" };
    static inline const juce::Identifier reverbPreset { "reverbPreset" };
    static inline const juce::Identifier layerAEdited { "layerAEdited" };
    static inline const juce::Identifier layerBEdited { "layerBEdited" };

    /** Number of built-in reverb presets that "reverbPreset" indexes. */
    static constexpr int numReverbPresets = 5;

    /** A tree of type "instanceSettings" holding every key at its default. Message thread. */
    InstanceSettings();

    /** Brings every key back into its valid range after a restore: values of the wrong kind or out
        of range take their default; the tuning must be a finite frequency in the provider's range;
        "selectedXmodParamId" must name a parameter for which isCrossModulated is true (when given).
        Message thread. */
    juce::ValueTree& getTree() noexcept { return tree; }
    const juce::ValueTree& getTree() const noexcept { return tree; }
    operator juce::ValueTree&() noexcept { return tree; }

    /** Message thread. Setting a value notifies the tree's listeners only when it really changes. */
    const juce::var& getProperty (const juce::Identifier& key) const { return tree.getProperty (key); }
    void setProperty (const juce::Identifier& key, const juce::var& value) { tree.setProperty (key, value, nullptr); }

    void validate (const std::function<bool (const juce::String&)>& isCrossModulated = {});

private:
    juce::ValueTree tree { type };

    JUCE_DECLARE_NON_COPYABLE (InstanceSettings)
};

/** Sets the instance-settings defaults, in the order of the settings table. Message thread. */
void setDefaultInstanceSettings (juce::ValueTree& tree);
} // namespace osmira
