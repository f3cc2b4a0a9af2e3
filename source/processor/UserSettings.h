#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace osmira
{
/** The per-user settings (font scale, value-tip time-out, editor size and mode, MPE default, voice
    allocation, standalone MIDI channel), shared by every instance through the props file. A value
    tree of type "userSettings"; the audio thread reads it only through cached atomic copies. */
class UserSettings
{
public:
    static inline const juce::Identifier type { "userSettings" };

    static inline const juce::Identifier ptbFontSize { "ptbFontSize" };
    static inline const juce::Identifier timeoutLength { "TimeoutLength" };
    static inline const juce::Identifier extendedMode { "extendedMode" };
    static inline const juce::Identifier scaleFactor { "scaleFactor" };
    static inline const juce::Identifier enableMpeByDefault { "enableMpeByDefault" };
    static inline const juce::Identifier voiceAllocationMode { "voiceAllocationMode" };
    static inline const juce::Identifier activeMidiChannel { "activeMidiChannel" };

    /** A tree of type "userSettings" holding every key at its default, in table order. Message thread. */
    UserSettings();

    /** Values of the wrong kind or out of range (for example a scale factor of 0 or a text) take
        their default. Message thread. */
    juce::ValueTree& getTree() noexcept { return tree; }
    const juce::ValueTree& getTree() const noexcept { return tree; }
    operator juce::ValueTree&() noexcept { return tree; }

    /** Message thread. Setting a value notifies the tree's listeners only when it really changes. */
    const juce::var& getProperty (const juce::Identifier& key) const { return tree.getProperty (key); }
    void setProperty (const juce::Identifier& key, const juce::var& value) { tree.setProperty (key, value, nullptr); }

    void validate();

private:
    juce::ValueTree tree { type };

    JUCE_DECLARE_NON_COPYABLE (UserSettings)
};
} // namespace osmira
