#pragma once

#include <juce_core/juce_core.h>

namespace halvane::ptb
{
/** The folders that hold factory patches. Their files are never written, renamed or moved to the
    trash, whatever their permissions say: a copy in the user's data folder is writable, and the
    next install replaces it, so a change there would be lost and the shipped sound gone.

    Immutable after construction; any thread but the audio thread. */
class FactoryFolders
{
public:
    FactoryFolders() = default;
    explicit FactoryFolders (const juce::Array<juce::File>& folders);

    /** True for one of the folders or anything inside one, also when reached through a link. */
    bool contains (const juce::File& file) const;

    bool isEmpty() const noexcept { return folders.isEmpty(); }

    /** Why a factory patch stays as it is, for the messages that refuse a change. */
    static inline const juce::String readOnlyReason { "Factory patches are read-only." };

private:
    juce::Array<juce::File> folders; // as given, then with links resolved
};
} // namespace halvane::ptb
