#pragma once

#include "HV_Shared_Lib/utils/HeldFile.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace halvane::ptb
{
/** The record of a collection rename or deletion under way: which collection, its new name, and the
    patch files concerned. It is written completely, in the user's data folder, before the first
    file is touched, and removed once the last one is done; the operation holds it (HeldFile) all
    the while. A record that nobody holds was therefore left by an operation that a crash or a kill
    interrupted, and says what remains to be finished (InterruptedChangeRecovery). A record whose
    own writing was interrupted cannot be read: its operation never touched a file.

    Record files are named "collection-change-<hex>.record" and hold a `COLLECTION_CHANGE` tree in the
    framework's binary value-tree form (names of any characters kept as they are). Any thread but
    the audio thread; one object belongs to one thread at a time. */
class CollectionChangeRecord
{
public:
    enum class Kind
    {
        rename,  // every file of `collection` rewritten as `newName`
        removal  // every file of `collection` moved to the trash
    };

    struct Change
    {
        Kind kind = Kind::rename;
        juce::String collection;
        juce::String newName; // a rename's only
        juce::StringArray paths;
    };

    CollectionChangeRecord() = default;

    /** Writes the record of a change about to start into `folder` and holds it. When it cannot be
        written (a full disk, a read-only folder) nothing is left and the record is not held;
        `failureReason` (when given) then says why. */
    static CollectionChangeRecord begin (const juce::File& folder, const Change& change, juce::String* failureReason = nullptr);

    /** The records in `folder` that no running operation holds, each now held by the caller. */
    static std::vector<CollectionChangeRecord> claimAbandoned (const juce::File& folder);

    /** The change a claimed record names; none when it could not be read. */
    const std::optional<Change>& getChange() const noexcept { return change; }

    bool isHeld() const noexcept { return file.isHeld(); }
    const juce::File& getFile() const noexcept { return file.getFile(); }

    /** The change is done: the record goes. */
    void finish();

    /** The change stopped before it was done (its job had to end): the record stays for the next
        start to finish it. Also what destroying a held record does. */
    void leaveUnfinished();

    /** Record files are named so, with a random hexadecimal part. */
    static bool isRecordName (const juce::String& fileName);

private:
    static juce::MemoryBlock toData (const Change& change);
    static std::optional<Change> fromData (const juce::MemoryBlock& data);

    HeldFile file;
    std::optional<Change> change;
};
} // namespace halvane::ptb
